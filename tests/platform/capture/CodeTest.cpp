// Making QR codes and reading codes back through zbar.
#include <gtest/gtest.h>

#include "capture/CodeReader.h"
#include "capture/QRCodeGenerator.h"
#include "support/TestEnv.h"

namespace {

// Draws an EAN-13 code (95 modules, `module` pixels each) with a quiet zone.
PixelImage ean13(const std::string& digits, int module = 3) {
  // L, G and R hold one 7-module pattern per digit; parity gives, for each first digit, whether
  // each of the six left digits uses L or G.
  static const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
  static const char* R[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};
  static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  // The modules add up to 3 start + 6×7 left + 5 centre + 6×7 right + 3 end = 95.
  std::string bits = "101";
  // The first digit draws no bars; it only picks the parity row. digits must hold 13 ASCII digits,
  // or the table indexes go out of range.
  int first = digits[0] - '0';
  for (int i = 1; i <= 6; ++i) bits += (parity[first][i - 1] == 'L' ? L : G)[digits[i] - '0'];
  bits += "01010";
  for (int i = 7; i <= 12; ++i) bits += R[digits[i] - '0'];
  bits += "101";
  // With module 3 the quiet zone is 36 px on each side, so the white (255) image is 95×3+72 = 357
  // wide and 60×3 = 180 tall.
  int quiet = 12 * module;
  PixelImage image = PixelImage::grey(int(bits.size()) * module + 2 * quiet, 60 * module, 255);
  // Every '1' module blackens `module` adjacent pixels on every row, shifted right by the quiet
  // zone.
  for (int y = 0; y < image.height(); ++y)
    for (std::size_t b = 0; b < bits.size(); ++b)
      if (bits[b] == '1')
        for (int k = 0; k < module; ++k) image.pixels()[std::size_t(y) * image.width() + quiet + b * module + k] = 0;
  return image;
}

// A URL, non-ASCII text, digits only and a text over 600 bytes must each give a 300×300 image that
// decodes to exactly one QR code with the same text.
TEST(CodeTest, MadeQRCodesReadBackAsTheSameText) {
  const std::vector<std::string> texts = {
      "http://127.0.0.1:8780/class/join?code=42",
      "班级邀请码：KP-2016-0001",
      "1234567890",
      std::string(600, 'a') + "末尾",
  };
  for (const auto& text : texts) {
    auto image = QRCodeGenerator::imageForText(text);
    ASSERT_TRUE(image) << text;
    EXPECT_EQ(image->width(), 300);
    EXPECT_EQ(image->height(), 300);
    auto codes = CodeReader::read(*image, {AVMetadataObjectTypeQRCode});
    ASSERT_EQ(codes.size(), 1u) << text;
    EXPECT_EQ(codes[0]->type(), AVMetadataObjectTypeQRCode);
    EXPECT_EQ(codes[0]->stringValue(), text);
  }
}

// A pixel that is neither 0 nor 255 fails at once; there must be at least one black pixel, and a
// PNG round trip converted back to grey must reproduce the pixels exactly.
TEST(CodeTest, QRModulesStaySharpWhenScaled) {
  auto image = QRCodeGenerator::imageForText("sharp");
  ASSERT_TRUE(image);
  bool black = false;
  for (auto p : image->pixels()) {
    ASSERT_TRUE(p == 0 || p == 255) << "a grey pixel means the code was smoothed";
    black = black || p == 0;
  }
  EXPECT_TRUE(black);
  // Through PNG and back, as a camera picture file would be.
  auto again = PixelImage::fromPNGData(image->pngData());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->toGrey().pixels(), image->pixels());
}

// Both an empty text and a 3000-byte text give no image.
TEST(CodeTest, TextTooLongOrEmptyMakesNoCode) {
  EXPECT_FALSE(QRCodeGenerator::imageForText(""));
  EXPECT_FALSE(QRCodeGenerator::imageForText(std::string(3000, 'x')));
}

// Neither code is found when only the other code's types are requested, and an empty type list
// finds nothing, even in a QR image.
TEST(CodeTest, ReadingIsLimitedToTheRequestedTypes) {
  auto qr = QRCodeGenerator::imageForText("only qr");
  auto bar = ean13("9787107253157");
  EXPECT_TRUE(CodeReader::read(*qr, {AVMetadataObjectTypeEAN13Code, AVMetadataObjectTypeCode128Code}).empty());
  EXPECT_TRUE(CodeReader::read(bar, {AVMetadataObjectTypeQRCode}).empty());
  auto codes = CodeReader::read(bar, {AVMetadataObjectTypeEAN13Code});
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0]->type(), AVMetadataObjectTypeEAN13Code);
  EXPECT_EQ(codes[0]->stringValue(), "9787107253157");
  EXPECT_TRUE(CodeReader::read(*qr, {}).empty());
}

TEST(CodeTest, ReadingIsLimitedToTheRegionOfInterest) {
  // A code on the right half of a wide picture.
  auto qr = QRCodeGenerator::imageForText("right side", 'M', 200);
  PixelImage picture = PixelImage::grey(400, 200, 255);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) picture.pixels()[std::size_t(y) * 400 + 200 + x] = qr->pixels()[std::size_t(y) * 200 + x];

  // Region rects are normalised to the whole picture: x 0..0.5 is the empty left half and x 0.5..1
  // is the half holding the code.
  EXPECT_TRUE(CodeReader::read(picture, {AVMetadataObjectTypeQRCode}, CGRectMake(0, 0, 0.5, 1)).empty());
  auto codes = CodeReader::read(picture, {AVMetadataObjectTypeQRCode}, CGRectMake(0.5, 0, 0.5, 1));
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0]->stringValue(), "right side");
  // Bounds are in the whole picture's normalised coordinates.
  EXPECT_GE(codes[0]->bounds().origin.x, 0.5);
  // With no region given, the whole picture is searched and the one code is found.
  EXPECT_EQ(CodeReader::read(picture, {AVMetadataObjectTypeQRCode}).size(), 1u);
}

}  // namespace
