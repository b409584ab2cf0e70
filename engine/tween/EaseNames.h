#pragma once
// Lets authored fields name an easing curve by its identifier ("InOutSine", "OutBack"), as the
// JSON reader does for every enum with names.
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tween/Ease.h"

namespace Engine {

inline const std::vector<std::pair<std::string_view, Ease>>& DrEnumNames(Ease) {
    static const std::vector<std::pair<std::string_view, Ease>> names = [] {
        std::vector<std::pair<std::string_view, Ease>> out;
        for (int i = 0; i < EaseCount; ++i)
            out.emplace_back(EaseName(Ease(i)), Ease(i));
        return out;
    }();
    return names;
}

} // namespace Engine
