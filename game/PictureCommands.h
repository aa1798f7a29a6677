// The commands about single pictures of the playfield: Step One Frame and Export Picture.
#pragma once

namespace kivo {

class Game;

// A paused game runs exactly one frame and shows it; a running game is left as it is.
void StepOneFrame(Game& game);

// Asks for a file with the save dialog and writes the playfield with its molecules there as a
// PNG picture, one pixel per playfield pixel (what the runner's --png writes). The previous
// file survives any failure, which is told to the player; the game goes on either way.
void ExportPicture(Game& game);

}  // namespace kivo
