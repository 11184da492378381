#pragma once
// The layout the wrong-question and knowledge-point video screens share: background, back
// button, a title and the frame.
#include <memory>
#include <string>

class UIButton;
class UIImageView;
class UILabel;
class UIView;

std::shared_ptr<UIView> followUpNib(const std::string& title, std::shared_ptr<UIButton>& back,
                                    std::shared_ptr<UIImageView>& kuang, std::shared_ptr<UILabel>& heading);
