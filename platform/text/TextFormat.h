/*
 * Holds a text's look as a set of optional attributes. Each attribute stays nullopt when unset, so
 * the text field's own defaults apply in its place. The class is a plain value: its constructor
 * only stores its arguments, and nothing checks or relates them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pav {

// How a text looks. Unset values (nullopt) fall back to the text field's defaults.
class TextFormat {
public:
    // Every argument defaults to nullopt, so callers pass attributes by position and stop after
    // the last one they set; a call such as TextFormat(font, 12) sets only font and size.
    TextFormat(std::optional<std::string> font = std::nullopt, std::optional<double> size = std::nullopt,
               std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
               std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
               std::optional<std::string> url = std::nullopt, std::optional<std::string> target = std::nullopt,
               std::optional<std::string> align = std::nullopt, std::optional<double> leftMargin = std::nullopt,
               std::optional<double> rightMargin = std::nullopt, std::optional<double> indent = std::nullopt,
               std::optional<double> leading = std::nullopt)
        : font(std::move(font)),
          size(size),
          color(color),
          bold(bold),
          italic(italic),
          underline(underline),
          url(std::move(url)),
          target(std::move(target)),
          align(std::move(align)),
          leftMargin(leftMargin),
          rightMargin(rightMargin),
          indent(indent),
          leading(leading)
    {
    }

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<std::string> align;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
};

} // namespace pav
