// The program's mouse interface over the driver: nothing without a mouse.
#include <gtest/gtest.h>

#include "common/state.h"
#include "input/mouse.h"
#include "pc/mouse.h"
#include "support/fixture_issue.h"

namespace {

using fixture::IssueMachineTest;

// Checks the program's mouse calls against a driver whose position and buttons the test sets from
// the host side. kt::mousePresent decides whether the calls reach the driver at all, and it is
// normally filled from what kt::mouseReset answers.
class MouseInterface : public IssueMachineTest {};

TEST_F(MouseInterface, QueriesAnswerFalseAndZeroWithoutAMouse) {
    endWhenInputUsedUp(false);
    ASSERT_TRUE(kt::mouseReset());
    // The driver gets a real position and both buttons before the flag goes off, so the zeros
    // below can only come from the flag.
    pc::hostMouseMoved(100, 200);
    pc::hostMouseButtons(3);
    kt::mousePresent = false;
    EXPECT_FALSE(kt::mouseLeftDown());
    EXPECT_FALSE(kt::mouseRightDown());
    EXPECT_EQ(kt::mouseGetX(), 0);
    EXPECT_EQ(kt::mouseGetY(), 0);
    kt::mouseSetPosition(10, 10);  // not passed on
    kt::mousePresent = true;
    EXPECT_EQ(kt::mouseGetX(), 100);
    EXPECT_EQ(kt::mouseGetY(), 200);
}

TEST_F(MouseInterface, ButtonsPositionAndLimits) {
    endWhenInputUsedUp(false);
    kt::mousePresent = kt::mouseReset();
    ASSERT_TRUE(kt::mousePresent);
    struct Case {
        uint16_t buttons;
        bool left, right;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    // Bit 0 is the left button and bit 1 the right, so 3 means both.
    for (const Case& c : cases) {
        pc::hostMouseButtons(c.buttons);
        EXPECT_EQ(kt::mouseLeftDown(), c.left) << c.buttons;
        EXPECT_EQ(kt::mouseRightDown(), c.right) << c.buttons;
    }
    kt::mouseSetLimits(0, 0, 625, 470);
    // Beyond both limits: 639 is held at 625 and 479 at 470.
    pc::hostMouseMoved(639, 479);
    EXPECT_EQ(kt::mouseGetX(), 625);
    EXPECT_EQ(kt::mouseGetY(), 470);
    kt::mouseSetLimits(1, 1, 620, 460);
    kt::mouseSetPosition(300, 20);
    EXPECT_EQ(kt::mouseGetX(), 300);
    EXPECT_EQ(kt::mouseGetY(), 20);
    pc::hostMouseMoved(0, 0);
    EXPECT_EQ(kt::mouseGetX(), 1);
    EXPECT_EQ(kt::mouseGetY(), 1);
}

TEST_F(MouseInterface, ResetAnswersWhetherADriverIsInstalled) {
    endWhenInputUsedUp(false);
    pc::setMouseInstalled(false);
    EXPECT_FALSE(kt::mouseReset());
    pc::setMouseInstalled(true);
    EXPECT_TRUE(kt::mouseReset());
}

} // namespace
