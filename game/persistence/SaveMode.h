#pragma once
#include <cstdint>

namespace Quillon::Lite {

// Normal writes unless the cooldown runs; Force writes anyway; Skip changes memory only.
enum class SaveMode : int32_t { Normal = 0, Force = 1, Skip = 2 };

} // namespace Quillon::Lite
