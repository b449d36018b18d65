/*
 * Fires at most one shot per frame for the local player, when the match would take a press, and
 * feeds each accepted shot back into the memory that picks the next.
 */
#include "app/AutoPlayer.h"

#include "core/GameController.h"

namespace gsd {

void AutoPlayer::NewMatch() {
    if (const GameController* controller = GameController::Instance()) mMemory.Reset(controller->GridSize());
}

void AutoPlayer::Update() {
    GameController* controller = GameController::Instance();
    if (!controller || controller->gameState != GameController::GameState::Running || !controller->clickEnabled ||
        controller->currentPlayer != controller->MyPlayer() || controller->IgnoreInput() ||
        controller->QuitDialogShown())
        return;  // choosing draws from the memory, so only choose when the press will be taken
    const Vector2 target = mMemory.ChooseTarget(controller->opponentSquareState, GetScene().Rng());
    // Tested before the floats become grid indexes.
    if (target == ComputerOpponent::kNoCell) return;
    const int row = static_cast<int>(target.y);
    const int col = static_cast<int>(target.x);
    // A refused press teaches nothing, so the memory learns from accepted shots only.
    if (controller->OnOpponentSquarePressed(row, col)) mMemory.Learn(controller->opponentSquareState, row, col);
}

}  // namespace gsd
