#pragma once

// Reading UTF-8 one character at a time, strictly: what a broker or a JSON
// reader takes as UTF-8, and nothing else.

#include <cstddef>
#include <string_view>

// The length of the UTF-8 sequence at `text[at]` and the character it
// encodes in `c`; 0 when no valid sequence starts there (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& c);

// Whether all of `text` is valid UTF-8.
bool ValidUtf8(std::string_view text);

// Control characters: U+0000..U+001F, U+007F..U+009F.
bool ControlCharacter(char32_t c);
