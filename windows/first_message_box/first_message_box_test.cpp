// first_message_box_test: the one message box and the exit status it gives,
// run against the window services held in memory.
#include <gtest/gtest.h>

#include "memory_platform.h"
#include "window_services.h"

namespace {

struct Answer {
    int button;  // what the box gives
    int status;  // what the program ends with
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << "button " << answer.button; }

class FirstMessageBox : public ::testing::TestWithParam<Answer> {
protected:
    void SetUp() override { memory_platform::reset(); }
};

INSTANTIATE_TEST_SUITE_P(Buttons, FirstMessageBox,
                         ::testing::Values(Answer{IDOK, 1}, Answer{IDCANCEL, 2}));

TEST_P(FirstMessageBox, ShowsTheBoxAndEndsWithTheButtonChosen)
{
    memory_platform::answer_message_boxes(GetParam().button);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), GetParam().status);

    ASSERT_EQ(memory_platform::message_boxes().size(), 1u);
    const memory_platform::MessageBoxShown& shown = memory_platform::message_boxes()[0];
    EXPECT_EQ(shown.owner, nullptr);
    EXPECT_EQ(shown.text, "Windows Programming is Easy!!");
    EXPECT_EQ(shown.caption, "My First Message Box");
    EXPECT_EQ(shown.style, 0x41u);
    EXPECT_EQ(memory_platform::calls().size(), 1u);  // no class, no window, no loop
}

TEST(FirstMessageBoxUnshown, ABoxThatCannotBeShownIsAFailure)
{
    memory_platform::reset();
    memory_platform::answer_message_boxes(0);
    ::testing::internal::CaptureStderr();
    const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 3);
    EXPECT_NE(errors.find("could not be shown"), std::string::npos) << errors;
}

}  // namespace
