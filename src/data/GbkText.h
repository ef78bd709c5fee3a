#pragma once
// Conversion between the GBK code page of the instrument's files (code page 936) and the
// UTF-8 used at the program's edges. Never throws: bytes GBK cannot decode become U+FFFD,
// characters GBK cannot hold become "?".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vardex {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
// The GBK bytes of a text only when every character has a GBK code: empty for a broken
// UTF-8 sequence or a character GBK cannot hold (an emoji), where utf8ToGbk puts "?".
std::optional<std::string> utf8ToGbkExact(std::string_view utf8);

// The bytes of a fixed text field up to its NUL (or the whole field when it has none).
std::string fieldBytes(const char* field, std::size_t size);

// The length of the longest prefix of gbk, at most maxBytes, that does not split a
// two-byte character.
std::size_t gbkCutLength(std::string_view gbk, std::size_t maxBytes);

// Store text (GBK bytes) into a fixed field as a C string copy does: at most size - 1
// bytes (never half a character), then a NUL; bytes after the NUL keep what they held.
void storeFieldText(char* field, std::size_t size, std::string_view gbk);

} // namespace vardex
