// minefield: walk across a 4 by 4 field of hidden mines, one cell at a time.
// Shows exceptions thrown and caught by type, a handler nested in a handler,
// and a termination handler of the program's own.
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "choice_menu.h"
#include "console.h"

// Thrown when the player walks into a mined cell.
class StepOnMine {};

// Thrown when a mine goes off while the player tries to disarm it.
class FailedDisarm {};

class MineField {
public:
    MineField();

    bool play_continues() const;
    std::string board_text() const;
    int choose_direction() const;
    int& current_cell() { return current_cell_; }
    void clear_cell(int cell) { cleared_[static_cast<std::size_t>(cell)] = true; }
    bool has_mine(int cell) const { return mines_[static_cast<std::size_t>(cell)]; }

private:
    std::vector<bool> mines_;
    std::vector<bool> cleared_;  // cells the player has entered, drawn as X
    int current_cell_;           // row * 4 + column, 0 is the north-west corner
};

MineField::MineField()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    current_cell_ = 0;
    mines_.assign(16, false);
    cleared_.assign(16, false);
    // Ten mines among cells 1 to 15; two may land in the same cell.
    for (int i = 0; i < 10; ++i) {
        mines_[static_cast<std::size_t>(std::rand() % 15 + 1)] = true;
    }
    cleared_[0] = true;
}

// The walk goes on until the player has entered every cell of the field.
bool MineField::play_continues() const
{
    for (const bool cell_cleared : cleared_) {
        if (!cell_cleared) {
            return true;
        }
    }
    return false;
}

std::string MineField::board_text() const
{
    std::string board;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int cell = row * 4 + column;
            if (cell == current_cell_) {
                board += "P";
            } else if (cleared_[static_cast<std::size_t>(cell)]) {
                board += "X";
            } else {
                board += " ";
            }
            board += "|";
        }
        board += "\n";
    }
    return board;
}

int MineField::choose_direction() const
{
    const std::string directions[] = {"North", "East", "South", "West"};
    return choice_menu(directions, 4);
}

// Half of the attempts succeed: an even draw disarms the mine, an odd one sets it off.
void attempt_disarm()
{
    const int roll = std::rand() % 2 + 1;
    if (roll != 1) {
        throw FailedDisarm();
    }
}

// Runs when std::terminate is called. It flushes the message itself and ends the
// process at once, so the message reaches the player even through a pipe.
void detonation_handler()
{
    std::cout << "You detonated the mine. Ka-boom!!!\n";
    std::cout.flush();
    std::abort();
}

// Whether the player may go that way from the cell, and how far the cell number moves.
bool move_allowed(int direction, int cell)
{
    switch (direction) {
    case 1:
        return cell > 3;
    case 2:
        return (cell - 3) % 4 != 0;
    case 3:
        return cell < 12;
    default:
        return cell % 4 != 0;
    }
}

int cell_change(int direction)
{
    const int changes[] = {-4, +1, +4, -1};
    return changes[direction - 1];
}

// Turns until every cell is cleared; a mined cell interrupts with StepOnMine.
void walk(MineField& field)
{
    while (field.play_continues()) {
        std::cout << std::endl << field.board_text();
        std::cout << "Your position is marked with a P.\n"
                  << "Which direction would you like to go?" << std::endl;

        bool move_ok = false;
        int direction = 0;
        while (!move_ok) {
            direction = field.choose_direction();
            move_ok = move_allowed(direction, field.current_cell());
            if (!move_ok) {
                std::cout << "\nYou cannot go that way.\n";
            }
        }
        field.current_cell() += cell_change(direction);
        field.clear_cell(field.current_cell());
        if (field.has_mine(field.current_cell())) {
            throw StepOnMine();
        }
    }
}

// The mine encounter: true when the mine is disarmed, false when the player runs away.
bool face_the_mine()
{
    int encounter_choice = 0;
    do {
        std::cout << "\nYou have encountered a mine.\n"
                  << "What would you like to do?\n"
                  << "[1]Attempt to Disarm it.\n"
                  << "[2]Run Away.\n";
        encounter_choice = read_int();
    } while (encounter_choice != 1 && encounter_choice != 2);

    if (encounter_choice == 2) {
        std::cout << "You have failed the XJ77 team.\n";
        return false;
    }
    try {
        attempt_disarm();
    } catch (const FailedDisarm&) {
        std::terminate();
    }
    std::cout << "You have disarmed the mine!!!\n";
    return true;
}

int main()
{
    std::set_terminate(detonation_handler);
    MineField field;

    std::cout << "Welcome to the MineField!!\n"
              << "You are part of the elite Soviet mine team "
              << "XJ77,\n sent to clear a deadly minefield full"
              << " of remote heat-sensing claymore mines.\n"
              << "Most of your team will not survive.\n"
              << "Only the best of you will see then end of "
              << " the day.\n Do you have what it takes?\n";

    const std::string answer = read_word();
    if (answer != "no" && answer != "No") {
        std::cout << "You are in the NorthWest corner.\n";
        for (;;) {
            try {
                walk(field);
                return 0;  // every cell cleared: the walk is over
            } catch (const StepOnMine&) {
                if (!face_the_mine()) {
                    break;
                }
            }
        }
    }
    std::cout << "\nMaybe next year kid.\n";
    return 0;
}
