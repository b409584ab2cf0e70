/*
 * Joins an error's file, pointer and expectation into one line, labelling an empty file or
 * pointer.
 */
#include "engine/content/ContentError.h"

#include <fmt/format.h>

namespace Engine {

std::string ContentError::Message() const {
    return fmt::format("{}: {}: expected {}", file.empty() ? "(no file)" : file,
                       pointer.empty() ? "(document)" : pointer, expected);
}

} // namespace Engine
