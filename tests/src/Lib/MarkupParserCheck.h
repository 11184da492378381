#pragma once
// What must hold for any input given to the mark-up parser, checked against a slow reference cut
// made with std::regex: the result's text, one placeholder space per image (at the location the
// image list names, carrying only its run delegate), and the same again on a second call with the
// same parser. Returns an empty text when all holds, else what failed. Shared by the fuzz target
// and the seeded random test; meant for inputs of a few kilobytes.
#include <string>
#include <string_view>

std::string checkMarkupParser(std::string_view input);
