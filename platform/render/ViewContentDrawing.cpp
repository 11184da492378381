/*
 * Paints a view's own content onto a Cairo context. draw() picks one painter by the view's dynamic
 * type. Views that draw themselves run their drawRect with the context pushed as the current one.
 * The listed UIKit controls are painted here from their state, and the text of labels, text fields
 * and text views all goes through drawText. drawOver adds what goes on top of a view's content,
 * which is a table cell's separator line.
 */
#include "ViewContentDrawing.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "render/CairoPaint.h"
#include "uikit/NSAttributedString.h"
#include "uikit/NSShadow.h"
#include "uikit/ProgressHUD.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIPageControl.h"
#include "uikit/UISlider.h"
#include "uikit/UISwitch.h"
#include "uikit/UITabBar.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"

namespace {

// Maps a view's content mode to an image placement. Redraw, and any value outside the listed ones,
// scales to fill.
ImagePlacement placementFor(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw: return ImagePlacement::ScaleToFill;
    case UIViewContentMode::ScaleAspectFit: return ImagePlacement::AspectFit;
    case UIViewContentMode::ScaleAspectFill: return ImagePlacement::AspectFill;
    case UIViewContentMode::Center: return ImagePlacement::Center;
    case UIViewContentMode::Top: return ImagePlacement::Top;
    case UIViewContentMode::Bottom: return ImagePlacement::Bottom;
    case UIViewContentMode::Left: return ImagePlacement::Left;
    case UIViewContentMode::Right: return ImagePlacement::Right;
    case UIViewContentMode::TopLeft: return ImagePlacement::TopLeft;
    case UIViewContentMode::TopRight: return ImagePlacement::TopRight;
    case UIViewContentMode::BottomLeft: return ImagePlacement::BottomLeft;
    case UIViewContentMode::BottomRight: return ImagePlacement::BottomRight;
  }
  return ImagePlacement::ScaleToFill;
}

std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r, g, b, a); }

// The text with every run recoloured (for shadows).
NSAttributedString recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color) {
  // Works on a copy. The new colour spans the whole range and replaces each run's own colour,
  // while fonts and the other attributes stay.
  NSAttributedString copy = text;
  NSTextAttributes colour;
  colour.foregroundColor = color;
  copy.addAttributes(colour, NSMakeRange(0, copy.length()));
  return copy;
}

void drawLabel(cairo_t* cr, UILabel& label) {
  NSAttributedString text = label.displayedText();
  if (text.length() == 0) return;
  TextLayoutOptions options = label.layoutOptions();
  // A disabled label turns grey whatever its colours. Highlighting applies only to enabled labels
  // that have a highlight colour.
  if (!label.isEnabled) {
    NSTextAttributes grey;
    grey.foregroundColor = rgb(0.56, 0.56, 0.58);
    text.addAttributes(grey, NSMakeRange(0, text.length()));
  } else if (label.highlighted && label.highlightedTextColor) {
    text = recoloured(text, label.highlightedTextColor);
  }
  // Labels are centred vertically in their bounds.
  ViewContentDrawing::drawText(cr, text, options, label.bounds(), true);
}

void drawImageView(cairo_t* cr, UIImageView& view) {
  CairoPaint::drawImage(cr, view.displayedImage(), view.bounds(), placementFor(view.contentMode()));
}

void drawButton(cairo_t* cr, UIButton& button) {
  // Title and image are subviews of the button; its own content is the background image.
  if (auto background = button.currentBackgroundImage()) {
    // A disabled button with adjustsImageWhenDisabled set shows its background image at half
    // opacity.
    double alpha = (!button.isEnabled() && button.adjustsImageWhenDisabled) ? 0.5 : 1;
    CairoPaint::drawImage(cr, background, button.backgroundRectForBounds(button.bounds()), ImagePlacement::ScaleToFill,
                          alpha);
  }
}

void drawTextField(cairo_t* cr, UITextField& field) {
  CGRect bounds = field.bounds();
  // The disabled background is used only while the field is disabled and only when it is set. Any
  // background image replaces the border style.
  auto background = (!field.isEnabled() && field.disabledBackground) ? field.disabledBackground : field.background;
  if (background) {
    CairoPaint::drawImage(cr, background, bounds, ImagePlacement::ScaleToFill);
  } else {
    switch (field.borderStyle) {
      case UITextBorderStyle::RoundedRect:
        // Rounded style: a white fill under a light grey 1-point border, both with corner radius
        // 5.
        CairoPaint::fillRect(cr, bounds, UIColor::whiteColor(), 5);
        CairoPaint::strokeInside(cr, bounds, 1, rgb(0.8, 0.8, 0.8), 5);
        break;
      case UITextBorderStyle::Line:
        CairoPaint::strokeInside(cr, bounds, 1, UIColor::blackColor());
        break;
      case UITextBorderStyle::Bezel:
        CairoPaint::strokeInside(cr, bounds, 1, rgb(0.6, 0.6, 0.6));
        break;
      case UITextBorderStyle::None:
        break;
    }
  }
  CGRect textRect = field.textRectForBounds(bounds);
  auto font = field.font() ? field.font() : UIFont::systemFontOfSize(17);
  TextLayoutOptions options;
  options.width = textRect.size.width;
  options.numberOfLines = 1;
  options.lineBreakMode = NSLineBreakMode::ByClipping;
  options.alignment = field.textAlignment;
  options.font = font;
  std::string shown = field.displayedText();
  CGSize drawn{};
  cairo_save(cr);
  // Text and placeholder are clipped to the text rectangle, so a long single line cannot run over
  // the border.
  cairo_rectangle(cr, textRect.origin.x, textRect.origin.y, textRect.size.width, textRect.size.height);
  cairo_clip(cr);
  if (!shown.empty()) {
    NSTextAttributes attrs;
    attrs.font = font;
    attrs.foregroundColor = field.textColor ? field.textColor : UIColor::blackColor();
    // Only typed text records its drawn size. With a placeholder `drawn` stays zero, so the caret
    // sits at the start of the text rectangle.
    drawn = ViewContentDrawing::drawText(cr, NSAttributedString(shown, attrs), options, textRect, true);
  } else if (field.attributedPlaceholder || !field.placeholder().empty()) {
    NSAttributedString placeholder;
    if (field.attributedPlaceholder) {
      placeholder = *field.attributedPlaceholder;
    } else {
      NSTextAttributes attrs;
      attrs.font = font;
      attrs.foregroundColor = rgb(0.7, 0.7, 0.72);
      placeholder = NSAttributedString(field.placeholder(), attrs);
    }
    ViewContentDrawing::drawText(cr, placeholder, options, textRect, true);
  }
  cairo_restore(cr);
  if (field.isEditing()) {
    // The caret after the text.
    double x = textRect.origin.x + std::min(drawn.width, textRect.size.width) + 1;
    if (options.alignment == NSTextAlignment::Center) x = CGRectGetMidX(textRect) + drawn.width / 2 + 1;
    if (options.alignment == NSTextAlignment::Right) x = CGRectGetMaxX(textRect) - 1;
    double h = font->lineHeight();
    double y = CGRectGetMidY(textRect) - h / 2;
    CairoPaint::fillRect(cr, CGRectMake(x, y, 2, h), field.tintColor());
  }
}

void drawTextView(cairo_t* cr, UITextView& view) {
  CGRect bounds = view.bounds();
  // Text starts 5 points in from the container's sides, as the platform pads line fragments.
  CGRect rect = UIEdgeInsetsInsetRect(bounds, view.textContainerInset);
  // With an inset of 8 on each side, bounds 320 wide leave 304, and after this padding 294 for the
  // text.
  rect = CGRectInset(rect, 5, 0);
  auto font = view.font ? view.font : UIFont::systemFontOfSize(12);
  NSAttributedString text;
  // Attributed text wins over the plain text with its font and colour.
  if (view.attributedText) {
    text = *view.attributedText;
  } else {
    NSTextAttributes attrs;
    attrs.font = font;
    attrs.foregroundColor = view.textColor ? view.textColor : UIColor::blackColor();
    text = NSAttributedString(view.text(), attrs);
  }
  if (text.length() == 0) return;
  TextLayoutOptions options;
  options.width = rect.size.width;
  options.alignment = view.textAlignment;
  options.font = font;
  cairo_save(cr);
  // Clipped to the whole bounds, not the padded rectangle, and laid out from the top rather than
  // centred.
  cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
  cairo_clip(cr);
  ViewContentDrawing::drawText(cr, text, options, rect, false);
  cairo_restore(cr);
}

void drawSwitch(cairo_t* cr, UISwitch& sw) {
  CGRect b = sw.bounds();
  // The track is always 51 × 31 at the bounds' origin, whatever the size of the bounds. A radius
  // of 15.5 rounds its ends fully.
  CGRect track = CGRectMake(b.origin.x, b.origin.y, 51, 31);
  double r = track.size.height / 2;
  if (sw.isOn()) {
    CairoPaint::fillRect(cr, track, sw.onTintColor ? sw.onTintColor : rgb(0.30, 0.85, 0.39), r);
  } else {
    CairoPaint::fillRect(cr, track, UIColor::whiteColor(), r);
    CairoPaint::strokeInside(cr, track, 1.5, rgb(0.9, 0.9, 0.9), r);
  }
  double d = 27;
  // The 27-point thumb sits 2 points in from the track's end: x = origin + 22 when on, origin + 2
  // when off. A 15 % black copy 1.5 points lower serves as its shadow.
  double x = sw.isOn() ? CGRectGetMaxX(track) - d - 2 : track.origin.x + 2;
  CGRect thumb = CGRectMake(x, track.origin.y + 2, d, d);
  CairoPaint::fillRect(cr, CGRectOffset(thumb, 0, 1.5), rgb(0, 0, 0, 0.15), d / 2);
  CairoPaint::fillRect(cr, thumb, sw.thumbTintColor ? sw.thumbTintColor : UIColor::whiteColor(), d / 2);
}

void drawSlider(cairo_t* cr, UISlider& slider) {
  CGRect b = slider.bounds();
  CGRect track = slider.trackRectForBounds(b);
  CGRect thumb = slider.thumbRectForBounds(b, track, slider.value());
  // The track splits at the thumb's centre. Widths are clamped at 0, so a thumb past either end
  // leaves one part empty.
  double split = CGRectGetMidX(thumb);
  CGRect minPart = CGRectMake(track.origin.x, track.origin.y, std::max(0.0, split - track.origin.x), track.size.height);
  CGRect maxPart = CGRectMake(split, track.origin.y, std::max(0.0, CGRectGetMaxX(track) - split), track.size.height);
  if (auto image = slider.currentMinimumTrackImage()) {
    CairoPaint::drawImage(cr, image, minPart, ImagePlacement::ScaleToFill);
  } else {
    CairoPaint::fillRect(cr, minPart, slider.minimumTrackTintColor ? slider.minimumTrackTintColor : slider.tintColor(),
                         track.size.height / 2);
  }
  if (auto image = slider.currentMaximumTrackImage()) {
    CairoPaint::drawImage(cr, image, maxPart, ImagePlacement::ScaleToFill);
  } else {
    CairoPaint::fillRect(cr, maxPart, slider.maximumTrackTintColor ? slider.maximumTrackTintColor : rgb(0.72, 0.72, 0.72),
                         track.size.height / 2);
  }
  if (auto image = slider.currentThumbImage()) {
    CairoPaint::drawImage(cr, image, thumb, ImagePlacement::Center);
  } else {
    // Without an image, the thumb is a circle as wide as the thumb rectangle's shorter side,
    // centred in it, over a soft shadow 1 point lower.
    double d = std::min(thumb.size.width, thumb.size.height);
    CGRect circle = CGRectMake(CGRectGetMidX(thumb) - d / 2, CGRectGetMidY(thumb) - d / 2, d, d);
    CairoPaint::fillRect(cr, CGRectOffset(circle, 0, 1), rgb(0, 0, 0, 0.2), d / 2);
    CairoPaint::fillRect(cr, circle, slider.thumbTintColor ? slider.thumbTintColor : UIColor::whiteColor(), d / 2);
  }
}

void drawSpinner(cairo_t* cr, UIActivityIndicatorView& spinner) {
  // A stopped indicator is still drawn unless it hides when stopped.
  if (!spinner.isAnimating() && spinner.hidesWhenStopped) return;
  CGRect b = spinner.bounds();
  auto colour = spinner.color;
  if (!colour) {
    colour = spinner.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor()
                                                                                       : UIColor::whiteColor();
  }
  // The large style is 37 points across and the others 20; the spoke width is a tenth of that.
  double large = spinner.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
  double radius = large / 2;
  double cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, large / 10);
  // Twelve spokes, 30° apart, start at the top (−π/2 with y down) and go clockwise, each from half
  // the radius out to the radius. Opacity falls from 1 for the first spoke to 0.3125 for the last.
  for (int i = 0; i < 12; ++i) {
    double angle = i * M_PI / 6 - M_PI / 2;
    CairoPaint::setSource(cr, colour, 0.25 + 0.75 * (12 - i) / 12.0);
    cairo_move_to(cr, cx + std::cos(angle) * radius * 0.5, cy + std::sin(angle) * radius * 0.5);
    cairo_line_to(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawPageControl(cairo_t* cr, UIPageControl& pages) {
  int n = pages.numberOfPages();
  // Draws nothing for no pages, or for a single page when the control hides for one.
  if (n <= 0 || (n == 1 && pages.hidesForSinglePage)) return;
  CGRect b = pages.bounds();
  CGSize needed = pages.sizeForNumberOfPages(n);
  double step = n > 0 ? needed.width / n : 16;
  double d = 7;
  // Dots are 7 points, each centred in an equal share of the width the control needs, with the row
  // centred in the bounds. Five pages needing 80 points give steps of 16, with each dot starting
  // 4.5 points into its step.
  double x0 = CGRectGetMidX(b) - needed.width / 2 + (step - d) / 2;
  double y = CGRectGetMidY(b) - d / 2;
  for (int i = 0; i < n; ++i) {
    // The current page's dot uses its own tint, white by default; the others use 35 % white by
    // default.
    auto colour = i == pages.currentPage()
                      ? (pages.currentPageIndicatorTintColor ? pages.currentPageIndicatorTintColor : UIColor::whiteColor())
                      : (pages.pageIndicatorTintColor ? pages.pageIndicatorTintColor : rgb(1, 1, 1, 0.35));
    CairoPaint::fillRect(cr, CGRectMake(x0 + i * step, y, d, d), colour, d / 2);
  }
}

void drawHUD(cairo_t* cr, ProgressHUD& hud) {
  // The dark rounded box behind the indicator and its texts (the dimming is the view's colour).
  CairoPaint::fillRect(cr, hud.boxRect(), rgb(0, 0, 0, 0.8), 10);
}

// A bar's background: its image, else its tint, else the translucent light bar; a hairline
// (or the shadow image) along `edgeY`. `extendUp` covers the status bar above a top bar.
void drawBar(cairo_t* cr, CGRect bounds, const std::shared_ptr<UIImage>& background,
             const std::shared_ptr<UIColor>& tint, bool translucent, const std::shared_ptr<UIImage>& shadow,
             double extendUp, bool hairlineAtBottom) {
  // Also covers `extendUp` points above the bounds, so a top bar's look runs under the status bar.
  CGRect area = CGRectMake(bounds.origin.x, bounds.origin.y - extendUp, bounds.size.width, bounds.size.height + extendUp);
  // Uses the background image, else the bar tint, else an off-white fill that is 92 % opaque when
  // translucent.
  if (background) {
    CairoPaint::drawImage(cr, background, area, ImagePlacement::ScaleToFill);
  } else if (tint) {
    CairoPaint::fillRect(cr, area, tint);
  } else {
    CairoPaint::fillRect(cr, area, rgb(0.97, 0.97, 0.97, translucent ? 0.92 : 1));
  }
  // The edge is the bottom of a top bar or the top of a bottom bar. The line or shadow image is
  // drawn outside the bounds, just below or just above that edge.
  double y = hairlineAtBottom ? CGRectGetMaxY(bounds) : bounds.origin.y;
  if (shadow) {
    CGSize s = shadow->size();
    // A shadow image of non-zero size is stretched across the bar's width at its own height.
    if (s.width > 0 && s.height > 0) {
      CairoPaint::drawImage(cr, shadow, CGRectMake(bounds.origin.x, hairlineAtBottom ? y : y - s.height,
                                                   bounds.size.width, s.height),
                            ImagePlacement::ScaleToFill);
    }
    return;  // an empty shadow image means no line
  }
  if (background) return;  // a custom background brings its own edge
  // The default edge is a half-point line of 30 % black.
  CairoPaint::fillRect(cr, CGRectMake(bounds.origin.x, hairlineAtBottom ? y : y - 0.5, bounds.size.width, 0.5),
                       rgb(0, 0, 0, 0.3));
}

void drawNavigationBar(cairo_t* cr, UINavigationBar& bar) {
  // The bar sits under the status bar (y 20 on a full screen); its look reaches the top.
  double up = std::max(0.0, std::min(20.0, bar.frame().origin.y));
  drawBar(cr, bar.bounds(), bar.backgroundImageForBarMetrics(UIBarMetrics::Default), bar.barTintColor, bar.translucent,
          bar.shadowImage, up, true);
}

void drawTabBar(cairo_t* cr, UITabBar& bar) {
  // Tab bars have no extension, and their line runs along the top.
  drawBar(cr, bar.bounds(), bar.backgroundImage, bar.barTintColor, bar.translucent, bar.shadowImage, 0, false);
}

}  // namespace

// Lays the text out with Pango and draws it from the rectangle's left, top or vertically centred.
// The first run's shadow and stroke settings apply to the whole text. Returns the layout's logical
// size.
CGSize ViewContentDrawing::drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options,
                                    CGRect rect, bool centreVertically) {
  if (text.length() == 0) return {};
  TextLayoutOptions opts = options;
  // Centre and right alignment need a width to align within, so an unset width becomes the
  // rectangle's width.
  if (opts.width <= 0 && opts.alignment != NSTextAlignment::Left && opts.alignment != NSTextAlignment::Natural) {
    opts.width = rect.size.width;
  }
  TextLayoutPtr layout = TextLayout::makeLayout(text, opts, cr);
  if (!layout) return {};
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  // Pango extents are in Pango units; dividing by PANGO_SCALE gives points.
  double w = static_cast<double>(logical.width) / PANGO_SCALE;
  double h = static_cast<double>(logical.height) / PANGO_SCALE;
  double x = rect.origin.x;
  // A negative layout width means Pango has no width to align within.
  if (pango_layout_get_width(layout.get()) < 0) {
    // An unwrapped layout: place it by the alignment ourselves.
    if (opts.alignment == NSTextAlignment::Center) x += (rect.size.width - w) / 2;
    else if (opts.alignment == NSTextAlignment::Right) x += rect.size.width - w;
  }
  double y = rect.origin.y;
  // For example, a 44-point rectangle with 20-point text starts the text 12 points lower.
  if (centreVertically) y += (rect.size.height - h) / 2;

  // Shadow and stroke come from the first character's attributes only and apply to all of the
  // text.
  NSTextAttributes first = text.attributesAtIndex(0);
  if (first.shadow) {
    const auto& s = *first.shadow;
    // The default shadow colour is black at one third opacity. The shadow is a recoloured copy
    // drawn first and offset, so the text covers it.
    auto colour = s.shadowColor ? s.shadowColor : rgb(0, 0, 0, 1.0 / 3);
    TextLayoutPtr shadow = TextLayout::makeLayout(recoloured(text, colour), opts, cr);
    if (shadow) {
      cairo_save(cr);
      cairo_move_to(cr, x + s.shadowOffset.width, y + s.shadowOffset.height);
      pango_cairo_show_layout(cr, shadow.get());
      cairo_restore(cr);
    }
  }
  // Stroke width follows the attributed-string rule. Absent, zero or negative means fill; a
  // non-zero value strokes the outline. A positive value strokes only, and a negative one fills
  // and strokes.
  bool fill = !first.strokeWidth || *first.strokeWidth <= 0;
  cairo_save(cr);
  // The source Pango uses for runs without a colour of their own.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  if (fill) pango_cairo_show_layout(cr, layout.get());
  if (first.strokeWidth && *first.strokeWidth != 0) {
    double size = first.font ? first.font->pointSize() : (opts.font ? opts.font->pointSize() : 12);
    auto colour = first.strokeColor ? first.strokeColor : (first.foregroundColor ? first.foregroundColor
                                                                                  : UIColor::blackColor());
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout.get());
    CairoPaint::setSource(cr, colour);
    // The width is a percentage of the point size: −3 at 17 points gives a 0.51-point line.
    cairo_set_line_width(cr, std::fabs(*first.strokeWidth) * size / 100.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // The logical size, which includes neither the shadow offset nor the stroke.
  return {w, h};
}

void ViewContentDrawing::drawOver(cairo_t* cr, UIView& view) {
  // Only table cells get anything drawn over their content.
  auto* cell = dynamic_cast<UITableViewCell*>(&view);
  if (!cell) return;
  auto table = cell->tableView();
  if (!table || table->separatorStyle == UITableViewCellSeparatorStyle::None) return;
  // The hairline along the cell's bottom, from the table's separator inset.
  CGRect b = cell->bounds();
  double left = table->separatorInset.left, right = table->separatorInset.right;
  auto colour = table->separatorColor ? table->separatorColor : rgb(0.78, 0.78, 0.8);
  // A half-point line just inside the cell's bottom edge, running from the left inset to the right
  // inset, light grey by default.
  CairoPaint::fillRect(cr, CGRectMake(b.origin.x + left, CGRectGetMaxY(b) - 0.5, b.size.width - left - right, 0.5),
                       colour);
}

void ViewContentDrawing::draw(cairo_t* cr, UIView& view) {
  // Views that draw themselves get only their drawRect, and the built-in painters below are
  // skipped.
  if (view.drawsContent()) {
    // The view's own drawRect, with the context as the current one and its bounds as the space.
    UIGraphicsPushContext(cr);
    view.drawRect(view.bounds());
    // Popping right after drawRect keeps the context stack balanced for the next view.
    UIGraphicsPopContext();
    return;
  }
  // The first matching type wins, so a subclass of a class listed earlier is drawn by that earlier
  // painter. Views of no listed type draw nothing.
  if (auto* label = dynamic_cast<UILabel*>(&view)) return drawLabel(cr, *label);
  if (auto* image = dynamic_cast<UIImageView*>(&view)) return drawImageView(cr, *image);
  if (auto* button = dynamic_cast<UIButton*>(&view)) return drawButton(cr, *button);
  if (auto* field = dynamic_cast<UITextField*>(&view)) return drawTextField(cr, *field);
  if (auto* text = dynamic_cast<UITextView*>(&view)) return drawTextView(cr, *text);
  if (auto* sw = dynamic_cast<UISwitch*>(&view)) return drawSwitch(cr, *sw);
  if (auto* slider = dynamic_cast<UISlider*>(&view)) return drawSlider(cr, *slider);
  if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&view)) return drawSpinner(cr, *spinner);
  if (auto* pages = dynamic_cast<UIPageControl*>(&view)) return drawPageControl(cr, *pages);
  if (auto* hud = dynamic_cast<ProgressHUD*>(&view)) return drawHUD(cr, *hud);
  if (auto* bar = dynamic_cast<UINavigationBar*>(&view)) return drawNavigationBar(cr, *bar);
  if (auto* tabs = dynamic_cast<UITabBar*>(&view)) return drawTabBar(cr, *tabs);
}
