// tic_tac_toe_test: whole games move by move, and the moves the game refuses.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace {

const std::string welcome =
    "Welcome to Tic Tac Toe!\nPlayer one, please enter your name: "
    "\nPlayer two, please enter your name: ";

// The board as shown, from its nine cells row by row.
std::string board_text(const std::string& cells)
{
    std::string text = "\n";
    for (std::size_t row = 0; row < 3; ++row) {
        text += std::string{cells[3 * row]} + " | " + cells[3 * row + 1] + " | " +
                cells[3 * row + 2] + "\n-----------\n";
    }
    return text;
}

std::string row_prompt(const std::string& player)
{
    return "\nPlayer " + player + ", please enter a row number to put an " +
           (player == "one" ? "X" : "O") + ": ";
}

std::string column_prompt(const std::string& player)
{
    return std::string("\nPlease enter a column number to put an ") +
           (player == "one" ? "X" : "O") + ": ";
}

struct Move {
    int row;
    int column;
};

harness::Outcome play(const std::string& input) { return harness::play(input); }

TEST(TicTacToe, WholeGamesEndWithTheBoardAndTheResult)
{
    const std::string one_wins = "\nPlayer one, you win!\nGame Over.";
    const std::string two_wins = "\nPlayer two, you win!\nGame Over.";
    const std::string draw = "\nThe board is full: it's a draw!\nGame Over.";
    const struct {
        const char* name;
        std::vector<Move> moves;  // player one first, then in turn
        const std::string& ending;
    } games[] = {
        // Player two still moves in the round in which player one completes a line.
        {"top row in player one's third move",
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {2, 2}},
         one_wins},
        // Both have a line after round three; the middle column is looked at first.
        {"right column against middle column",
         {{0, 2}, {0, 1}, {1, 2}, {1, 1}, {2, 2}, {2, 1}},
         two_wins},
        // Player two has no free cell in round five, so that turn is skipped.
        {"full board without a line",
         {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {2, 2}},
         draw},
        {"full board completed by player one's fifth mark",
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 0}, {2, 2}},
         one_wins},
    };
    for (const auto& game : games) {
        std::string input = "Xena Oscar\n";
        std::string expected = welcome;
        std::string cells(9, ' ');
        for (std::size_t turn = 0; turn < game.moves.size(); ++turn) {
            const std::string player = turn % 2 == 0 ? "one" : "two";
            const Move move = game.moves[turn];
            expected += board_text(cells) + row_prompt(player) + column_prompt(player);
            input += std::to_string(move.row) + " " + std::to_string(move.column) + "\n";
            cells[static_cast<std::size_t>(move.row * 3 + move.column)] =
                player == "one" ? 'X' : 'O';
        }
        expected += board_text(cells) + game.ending;

        const harness::Outcome outcome = play(input);
        EXPECT_EQ(outcome.out, expected) << game.name;
        EXPECT_EQ(outcome.end(), "exit 0") << game.name;
    }
}

TEST(TicTacToe, OutOfRangeAndTakenCellsAreAskedAgain)
{
    // Rows 3 and -1 ask the row again; column 3 asks only the column again.
    // Player two's taken cell asks for both again, without showing the board.
    const harness::Outcome outcome = play("ann bob\n3\n-1\n0\n3\n0\n0 0\n2 2\n");
    EXPECT_EQ(outcome.out,
              welcome + board_text("         ") + row_prompt("one") + row_prompt("one") +
                  row_prompt("one") + column_prompt("one") + column_prompt("one") +
                  board_text("X        ") + row_prompt("two") + column_prompt("two") +
                  row_prompt("two") + column_prompt("two") + board_text("X       O") +
                  row_prompt("one"));
    EXPECT_EQ(outcome.end(), "exit 1");  // the input ended during the next move
}

}  // namespace
