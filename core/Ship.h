#pragma once

#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/gui/Texture.h"

namespace gsd {

// What a ship needs to know of the board it stands on; the match controller owns it.
struct BoardMetrics {
    int gridSize = 10;
    int squareSize = 0;  // pixels
    int themeIndex = 0;  // 0 normal, 1 white
};

// One ship of a fleet: its grid cells, its screen rectangle for drawing and dragging, and its hits.
class Ship {
public:
    static constexpr int TYPE1 = 1;
    static constexpr int TYPE2 = 2;
    static constexpr int TYPE3 = 3;
    static constexpr int TYPE4 = 4;
    static constexpr int ORIENTATION_VERTICAL = 0;
    static constexpr int ORIENTATION_HORIZONTAL = 1;

    // Squares of a ship of this type: 5, 4, 3 and 2 for the four types, 0 for an unknown type.
    static constexpr int SizeOf(int shipType) { return shipType >= TYPE1 && shipType <= TYPE4 ? 6 - shipType : 0; }

    Ship(int id, int shipType, TextureArray vTex, TextureArray hTex, const BoardMetrics& board);

    int id;
    int type;
    int size;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int orientation = ORIENTATION_HORIZONTAL;
    TextureArray vTex;
    TextureArray hTex;
    int initX = 0;
    int initY = 0;
    int placedX = 0;
    int placedY = 0;
    int placedOrientation = ORIENTATION_HORIZONTAL;
    int row = 0;
    int col = 0;
    int hits = 0;

    bool Placed() const { return mPlaced; }
    void SetPlaced(bool placed) { mPlaced = placed; }
    bool Destroyed() const { return mDestroyed; }
    bool Horizontal() const { return orientation == ORIENTATION_HORIZONTAL; }

    const Texture* GetTexture() const { return GetTexture(orientation); }
    const Texture* GetTexture(int forcedOrientation) const;

    void SetInitPosition(int dockX, int dockY, int offsetX, int offsetY);
    void SetScreenPosition(int screenX, int screenY);
    void SetGridPosition(int headRow, int headCol, int offsetX, int offsetY);
    void SetOrientation(int o);
    void ChangeOrientation();
    void ResetPosition();

    bool IsOnPosition(int atRow, int atCol) const;
    std::vector<Vector2> GetSurroundingsPos(int atRow, int atCol) const;
    std::vector<Vector2> GetPositions(bool includeSurroundings) const;
    bool CheckForHit(int atRow, int atCol);

    // The same ship afloat again at the same place (a new object: a destroyed ship stays destroyed).
    Ship Repaired() const;

private:
    void AppendSurroundings(std::vector<Vector2>& cells, int atRow, int atCol) const;
    void FitRectangle();

    const BoardMetrics* mBoard;
    bool mPlaced = false;
    bool mDestroyed = false;
};

}  // namespace gsd
