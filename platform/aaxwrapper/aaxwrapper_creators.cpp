/*
 * Turns a runtime effect index into a plain function pointer. The creation callback takes no
 * argument, so each index is compiled into a function of its own and picked from a constant table.
 */
#include "platform/aaxwrapper/aaxwrapper_creators.h"

#include <utility>

template <int N>
AAX_IEffectParameters* AAX_CALLBACK NewParametersForEffect() noexcept
{
    return CreateParametersForEffect(N);
}

namespace {
template <int... N>
constexpr AAX_CCreateEffectParametersProc kCreators[] = {&NewParametersForEffect<N>...};

template <int... N>
constexpr const AAX_CCreateEffectParametersProc* creatorTable(std::integer_sequence<int, N...>)
{
    return kCreators<N...>;
}
constexpr int kMaxEffects = 16;
} // namespace

AAX_CCreateEffectParametersProc ParametersCreatorForEffect(int index)
{
    if (index < 0 || index >= kMaxEffects)
        return nullptr;
    // The sequence 0 to 15 fills the table in order, so entry 3 calls
    // CreateParametersForEffect(3).
    return creatorTable(std::make_integer_sequence<int, kMaxEffects>{})[index];
}

AAX_IEffectGUI* AAX_CALLBACK NewEffectGUI() noexcept { return CreateEffectGUI(); }
