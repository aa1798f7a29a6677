// The per-game record of the two creation colours, and its settings store.
#pragma once

#include "platform/Types.h"

namespace kivo {

class Preferences {
public:
    // 0 means not set; the engine then stores its defaults into the record.
    platform::Colour NormalMolCol = 0;
    platform::Colour LightMolCol = 0;
};

}  // namespace kivo
