// The reserved colours of the playfield (0x00BBGGRR): what the tools paint and the liquid obeys.
#pragma once

#include <cstdint>

namespace kivo {

inline constexpr std::uint32_t UpPumpCol = 0x808000;
inline constexpr std::uint32_t LeftPumpCol = 0x008000;
inline constexpr std::uint32_t RightPumpCol = 0x000080;
inline constexpr std::uint32_t FilterCol = 0xC0C0C0;
inline constexpr std::uint32_t LightFilterCol = 0xC0C0F0;
inline constexpr std::uint32_t NormalFilterCol = 0xF0C0C0;
inline constexpr std::uint32_t WallCol = 0xFFFFFF;   // white: walls, lines, cap dots, pump ends
inline constexpr std::uint32_t EmptyCol = 0x000000;  // black: the empty playfield

// The default creation colours of the two molecule kinds.
inline constexpr std::uint32_t DefaultNormalMolCol = 0xFF0000;
inline constexpr std::uint32_t DefaultLightMolCol = 0x0000FF;

}  // namespace kivo
