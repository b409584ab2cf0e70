#pragma once
// Base64 (RFC 4648, with padding) for byte-array values in the JSON save file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::Lite {

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Null when the text is not canonical padded base64.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace Quillon::Lite
