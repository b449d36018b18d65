/*
 * Steps a scene by hand to check the fireworks over a won match and the zoom and pan of the world
 * camera. EffectsWorld puts the camera, its controller and the firework spawner on top of the
 * board world, and both fixtures inherit it, so tests get a fresh world each. Input is queued on
 * the scene and takes effect in the step that follows, which is why the helpers pair each event
 * with a step. The camera tests read two things apart: the controller's target, which changes at
 * once, and the camera itself, which glides there and needs time to pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board_ui/CameraController.h"
#include "board_ui/FireworkSpawner.h"
#include "tests/board_ui/BoardFixture.h"

namespace gsd::test {
namespace {

// Cells hold the column in x and the row in y, so the two are swapped here into (row, col), the
// order the firing methods take.
std::vector<std::pair<int, int>> FleetCells(const std::vector<Ship>& fleet) {
    std::vector<std::pair<int, int>> cells;
    for (const Ship& ship : fleet)
        for (const Vector2& cell : ship.GetPositions(false))
            cells.emplace_back(static_cast<int>(cell.y), static_cast<int>(cell.x));
    return cells;
}

// The board world with the world camera, its controller and the fireworks, as the game has them.
class EffectsWorld : public BoardWorld {
public:
    explicit EffectsWorld(Size size = kPortrait) : BoardWorld(size) {
        // The camera comes first because its controller is built on a reference to it.
        camera = &scene.AddComponent<Camera>();
        controller = &scene.AddComponent<CameraController>(*camera);
        fireworks = &scene.AddComponent<FireworkSpawner>();
        fireworks->sparkTex = &spark;
        // A step of no length runs one frame without moving the clock, so a test starts with the
        // components already in the scene.
        scene.Step(0.0f);
    }

    // Ends a match that the local player wins or the computer wins, and shows its result.
    void FinishMatch(bool localWins) {
        StartMatch();
        if (localWins) {
            // The cells are copied out of the fleet before the first shot, so the loop does not
            // walk over ships while the shots change them.
            for (const auto& [row, col] : FleetCells(gc->opponentShips))
                gc->FireOnPosition(row, col, gc->opponentShips, gc->opponentSquareState, 1);
        } else {
            // The turn is handed over by hand and clicks are shut off before the computer fires,
            // since no miss of the local player has passed the turn on.
            gc->currentPlayer = 2;
            gc->clickEnabled = false;
            for (const auto& [row, col] : FleetCells(gc->ships)) gc->AIFireOnPosition(row, col);
        }
        scene.Step(1.0f);  // the pause after the final shot
        // A failed ASSERT leaves only this helper, not the test that called it; it also needs the
        // helper to return void.
        ASSERT_EQ(gc->gameState, GameController::GameState::Ended);
    }

    // The last frame may end past the time asked for: at 1/60 s, 0.5 s takes about 30 steps, one
    // more if rounding leaves the sum just short.
    void RunFor(float seconds, float frame = 1.0f / 60.0f) {
        for (float t = 0.0f; t < seconds; t += frame) scene.Step(frame);
    }

    std::size_t SparksDrawn() {
        // Sparks are told apart by the address of the texture given to the spawner, not by its
        // name or size.
        return DrawnWhere([&](const GuiDrawItem& item) { return item.image == &spark; }).size();
    }

    Texture spark{"spark", 32, 32};
    Camera* camera = nullptr;
    CameraController* controller = nullptr;
    FireworkSpawner* fireworks = nullptr;
};

class FireworksTest : public ::testing::Test, public EffectsWorld {};

TEST_F(FireworksTest, AWinStartsFireworksOverTheResultAndALossDoesNot) {
    FinishMatch(true);
    RunFor(0.5f);
    EXPECT_TRUE(fireworks->isRunning());
    EXPECT_GT(SparksDrawn(), 0u);
    // Over the result's veil (depth 1), and the button under them still takes the press.
    for (const GuiDrawItem* item : DrawnWhere([&](const GuiDrawItem& i) { return i.image == &spark; }))
        EXPECT_EQ(item->depth, 0);
    ASSERT_TRUE(PressButton("Back to menu"));
    EXPECT_EQ(gc->gameState, GameController::GameState::Menu);

    // The loss gets a world of its own, as the fixture's world has already been through a win.
    EffectsWorld lost;
    lost.FinishMatch(false);
    lost.RunFor(0.5f);
    EXPECT_FALSE(lost.fireworks->isRunning());
    EXPECT_EQ(lost.SparksDrawn(), 0u);
}

// Leaving the result ends the spawning; its next step destroys every firework.
TEST_F(FireworksTest, RematchAndTheWayBackToTheMenuStopThem) {
    // Both passes share one world: the first leaves a rematch running, and FinishMatch starts a
    // match again from there.
    for (const bool viaRematch : {true, false}) {
        SCOPED_TRACE(viaRematch ? "rematch" : "back to menu");
        FinishMatch(true);
        RunFor(0.5f);
        ASSERT_TRUE(fireworks->isRunning());
        if (viaRematch) {
            gc->Rematch();
        } else {
            ASSERT_TRUE(PressButton("Back to menu"));
        }
        EXPECT_FALSE(fireworks->isRunning());
        // Spawning stops at once, but the pool is emptied only at the spawner's next step, up to
        // speed seconds later; 0.05 s adds three frames of margin.
        RunFor(fireworks->speed + 0.05f);
        EXPECT_EQ(fireworks->PoolSize(), 0u);
        EXPECT_EQ(SparksDrawn(), 0u);
        EXPECT_EQ(gc->gameState, viaRematch ? GameController::GameState::Running : GameController::GameState::Menu);
    }
}

// One firework every 0.2 s, each gone after 1 s: the pool settles at the few that fly at once.
TEST_F(FireworksTest, ThePoolReusesItsFireworks) {
    FinishMatch(true);
    RunFor(2.0f);
    const std::size_t settled = fireworks->PoolSize();
    // 1 s of life divided by 0.2 s between launches gives 5 at once; up to two more are allowed
    // for launches and ends that fall between frames.
    EXPECT_GE(settled, 5u);
    EXPECT_LE(settled, 7u);
    RunFor(10.0f);
    // Ten more seconds mean about 50 launches, so a pool that did not reuse its entries would have
    // grown far past the settled size.
    EXPECT_EQ(fireworks->PoolSize(), settled);
}

TEST_F(FireworksTest, EachFireworkLiesWithinItsDispersionAndStopsAfterItsDuration) {
    fireworks->position = {3.0f, -2.0f, 5.0f};
    // The duration runs on the scene's real time, so the loop below measures with that same clock.
    const double start = scene.RealTime();
    fireworks->StartFirework(3.0f);
    int launched = 0;
    // Stops 0.1 s short of the 3 s, so that the spawner must still be running after the loop.
    while (scene.RealTime() - start < 2.9) {
        scene.Step(1.0f / 50.0f);
        for (std::size_t i = 0; i < fireworks->PoolSize(); ++i) {
            const FireworkSpawner::Firework& firework = fireworks->Pooled(i);
            if (!firework.active) continue;
            // A firework is counted again in each frame it flies, so the number only shows that
            // there were some.
            ++launched;
            // Around the set position of (3, -2) this allows x from -4 to 10 and y from -9 to 5;
            // the depth is not scattered at all.
            EXPECT_LE(std::abs(firework.position.x - 3.0f), 7.0f);
            EXPECT_LE(std::abs(firework.position.y + 2.0f), 7.0f);
            EXPECT_EQ(firework.position.z, 5.0f);
        }
    }
    EXPECT_GT(launched, 0);
    EXPECT_TRUE(fireworks->isRunning());
    // From about 2.9 s this reaches 3.2 s: past the end, and one more spawn interval of 0.2 s for
    // the clean-up.
    RunFor(0.3f);
    EXPECT_FALSE(fireworks->isRunning()) << "3 s of real time have passed";
    EXPECT_EQ(fireworks->PoolSize(), 0u) << "no firework left behind";
}

class CameraTest : public ::testing::Test, public EffectsWorld {
protected:
    explicit CameraTest(Size size = kPortrait) : EffectsWorld(size) {}

    void Wheel(float notches) {
        scene.GetInput().MouseScroll({0.0f, notches});
        scene.Step(1.0f / 60.0f);
    }
    // The fingers start 600 px apart and share the way: closerBy 100 moves each by 50 px and
    // leaves 500 px. A negative value spreads them. Down, move and up each get a frame, so the
    // controller sees a starting distance before the change.
    void Pinch(float closerBy) {
        Input& input = scene.GetInput();
        const float half = static_cast<float>(scene.GetScreen().width) / 2.0f;
        input.FingerDown(1, {half - 300.0f, 900.0f});
        input.FingerDown(2, {half + 300.0f, 900.0f});
        scene.Step(1.0f / 60.0f);
        input.FingerMove(1, {half - 300.0f + closerBy / 2.0f, 900.0f});
        input.FingerMove(2, {half + 300.0f - closerBy / 2.0f, 900.0f});
        scene.Step(1.0f / 60.0f);
        input.FingerUp(1, {half - 300.0f + closerBy / 2.0f, 900.0f});
        input.FingerUp(2, {half + 300.0f - closerBy / 2.0f, 900.0f});
        scene.Step(1.0f / 60.0f);
    }
    void MouseDrag(Vector2 from, Vector2 to) {
        Input& input = scene.GetInput();
        input.MouseButton(Input::kLeftButton, true, from);
        scene.Step(1.0f / 60.0f);
        // Ten moves, one per frame. The bound lies at 1.05 because repeated adding of 0.1 may end
        // slightly above 1, and the last move must not be lost.
        for (float share = 0.1f; share < 1.05f; share += 0.1f) {
            input.MouseMove({from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share});
            scene.Step(1.0f / 60.0f);
        }
        input.MouseButton(Input::kLeftButton, false, to);
        scene.Step(1.0f / 60.0f);
    }
};

class LandscapeCameraTest : public CameraTest {
protected:
    LandscapeCameraTest() : CameraTest(kLandscape) {}
};

TEST_F(CameraTest, TheMenuIgnoresTheWheelAndKeepsTheCameraAtRest) {
    ASSERT_EQ(gc->gameState, GameController::GameState::Menu);
    Wheel(5.0f);
    Pinch(200.0f);
    RunFor(1.0f);
    // Five notches would be worth 15 units and the pinch 20, so an exact 30 shows that neither was
    // taken.
    EXPECT_EQ(controller->TargetSize(), 30.0f);
    EXPECT_EQ(camera->orthographicSize, 30.0f);
}

// A notch of the wheel is 3 units of orthographic size; a pixel of pinch 0.1.
TEST_F(CameraTest, TheWheelAndAPinchZoomWithinThePortraitLimits) {
    StartMatch();
    Wheel(2.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 24.0f);
    Pinch(100.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 34.0f) << "fingers 100 px closer: 10 units out";
    // 40 notches ask for 120 units out, 34 + 120 = 154, and the target is held at 110. The same
    // way back in would give -10 and is held at 20.
    Wheel(-40.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 110.0f);
    RunFor(1.0f);
    EXPECT_NEAR(camera->orthographicSize, 110.0f, 0.01f);
    Wheel(40.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 20.0f);
    Pinch(-400.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 20.0f) << "fingers apart zoom in, no further than the limit";
}

TEST_F(LandscapeCameraTest, ZoomingOutStopsAtTheLandscapeLimit) {
    StartMatch();
    // 500 px ask for 50 units out, more than the landscape limit allows; the wheel then cannot
    // push past it either.
    Pinch(500.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 70.0f);
    Wheel(-40.0f);
    EXPECT_FLOAT_EQ(controller->TargetSize(), 70.0f);
}

// Zoomed in, a drag pans within a window that grows with the zoom; back at the start size the
// camera glides home and the pan target is reset. Presses on the board are unaffected.
TEST_F(CameraTest, PanningNeedsAZoomAndZoomingOutReturnsHome) {
    StartMatch();
    // 400 px to the left and 400 px down, as screen y grows downwards. The same drag is repeated
    // below once zoomed in, so only the zoom differs.
    MouseDrag({540.0f, 300.0f}, {140.0f, 700.0f});
    RunFor(0.5f);
    EXPECT_EQ(controller->TargetPosition(), (Vector2{0.0f, 0.0f})) << "no pan at the start size";

    Wheel(3.0f);  // size 21: a window of 2 x 9 units each way
    RunFor(1.0f);
    MouseDrag({540.0f, 300.0f}, {140.0f, 700.0f});
    const Vector2 pan = controller->TargetPosition();
    EXPECT_GT(pan.x, 0.0f) << "dragging left moves the view right";
    EXPECT_GT(pan.y, 0.0f) << "dragging down moves the view up";
    EXPECT_LE(pan.x, 18.0f);
    EXPECT_LE(pan.y, 18.0f);
    RunFor(1.0f);
    EXPECT_NEAR(camera->position.x, pan.x, 0.01f);
    EXPECT_NEAR(camera->position.y, pan.y, 0.01f);

    const UiRect square = OpponentSquareRect(3, 4);
    scene.GetInput().Injector().Press(square);
    PlayInput();
    // Hit or miss does not matter here, only that the shot landed on the square where it is drawn.
    EXPECT_NE(gc->opponentSquareState(3, 4), GameController::SQUARE_EMPTY) << "the zoomed camera leaves the board's presses alone";

    // Three notches out undo the three in and bring the target size back to 30, where the pan is
    // dropped.
    Wheel(-3.0f);
    RunFor(1.5f);
    EXPECT_EQ(controller->TargetPosition(), (Vector2{0.0f, 0.0f}));
    EXPECT_NEAR(camera->position.x, 0.0f, 0.01f);
    EXPECT_NEAR(camera->position.y, 0.0f, 0.01f);
    EXPECT_NEAR(camera->orthographicSize, 30.0f, 0.01f);
}

}  // namespace
}  // namespace gsd::test
