#pragma once
// The bounds of the channel fields of the channel-subset dialog (132), which
// kwxutil-cli channel-subset checks as well. The run itself takes any value.

#include <cstdint>

namespace kwx {

struct ChannelSubsetFieldBounds {
    static constexpr int32_t kLowestChannel = 1;
    static constexpr int32_t kHighestChannel = 128;
    static constexpr int32_t kLowestEventChannel = 1;
    static constexpr int32_t kHighestEventChannel = 16;
};

}  // namespace kwx
