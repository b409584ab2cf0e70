#pragma once
// A stable sort for the short lists sorted every frame (cameras, canvases): insertion in place,
// so it takes no buffer from the heap as std::stable_sort does. Quadratic; keep it to short or
// nearly sorted ranges.
#include <iterator>
#include <utility>

namespace Engine {

template <typename It, typename Less>
void SmallStableSort(It first, It last, Less less) {
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i)
        for (It j = i; j != first && less(*j, *std::prev(j)); --j)
            std::iter_swap(j, std::prev(j));
}

} // namespace Engine
