// Reads images.manifest: one picture a line, its name, its size in points and how it is drawn.
//   name  WIDTHxHEIGHT  kind  [word ...]
// The words after the kind are a colour (a palette name or #RRGGBB[AA]), icon=NAME (a glyph of the
// icon font), emoji=TEXT, "text" (shown on the picture), a style of the kind (clouds, disc, pill, ...),
// a state (pressed, disabled, selected, off) and a frame number for pictures that animate.
// Lines in the older form "name WIDTHxHEIGHT #colour caption" and lines without a kind still give a
// picture: the kind and the icon are guessed from the name and the size, the colour becomes a tint,
// and the caption is dropped (it was only ever the file's name). A word it does not know is reported
// as a warning and skipped, so a new line never stops the build.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class ArtKind { Background, Bar, Panel, Field, Button, Icon, Figure, Tab, Line, Logo };

struct ArtColour {
  double r = 0, g = 0, b = 0, a = 1;
};

struct ArtSpec {
  std::string name;
  int width = 0;
  int height = 0;
  ArtKind kind = ArtKind::Panel;
  bool kindGiven = false;           // false: guessed from the name and the size
  std::optional<ArtColour> colour;  // the tint; each kind has its own default
  std::string icon;                 // glyph name of the icon font
  std::string emoji;
  std::string text;
  std::string style;                // the kind's variant; empty for its default
  bool pressed = false, disabled = false, selected = false, off = false;
  int frame = 0;                    // 1-based frame of an animated figure; 0 when not animated
};

class ArtManifest {
 public:
  // Parses one line that is neither blank nor a comment. False with `error` set when the line
  // cannot give a picture (no name or size, a path for a name); `warnings` collects words skipped.
  static bool parseLine(const std::string& line, ArtSpec& out, std::string& error, std::vector<std::string>& warnings);

  // The kind, icon and style a picture gets from its name and size alone.
  static void guess(ArtSpec& spec);

  static const char* kindName(ArtKind kind);
  static std::optional<ArtKind> kindNamed(const std::string& word);

  // A palette colour by name ("sky", "grass", "sun", ...), or #RRGGBB / #RRGGBBAA.
  static std::optional<ArtColour> colourNamed(const std::string& word);

  // The code point of a glyph of the icon font by its name ("eye", "play", "star", ...).
  static std::optional<char32_t> glyphNamed(const std::string& name);

  // The file the picture is written to: the name, with ".png" added unless it has it.
  static std::string fileNameFor(const std::string& name);
};
