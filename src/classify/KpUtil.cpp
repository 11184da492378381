#include "KpUtil.h"

#include "NSString_encrypt.h"
#include "foundation/Settings.h"

std::string KpUtil::encryptPassWord(const std::string& password) {
  return NSString_encrypt::encryptWithContent(password, 0, Settings::shared().string("passwordCipherKey")).value_or("");
}
