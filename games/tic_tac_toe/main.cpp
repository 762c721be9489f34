// tic_tac_toe: two players at one keyboard put X and O marks on a 3 by 3 board.
// Shows an object made on the free store, and a class whose operations play the game.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "console.h"

class Board {
public:
    Board();

    void place_x(int row, int column) { cells_[cell_index(row, column)] = 'X'; }
    void place_o(int row, int column) { cells_[cell_index(row, column)] = 'O'; }
    bool is_taken(int row, int column) const { return cells_[cell_index(row, column)] != ' '; }
    // 'X' or 'O' for the first line of three found, ' ' while there is none.
    char winner() const;
    void show() const;

private:
    std::size_t cell_index(int row, int column) const
    {
        const int index = row * columns_ + column;
        return static_cast<std::size_t>(index);
    }

    int columns_;
    int rows_;
    std::vector<char> cells_;  // ' ', 'X' or 'O', row by row
};

Board::Board()
{
    columns_ = 3;
    rows_ = 3;
    cells_.assign(9, ' ');
}

char Board::winner() const
{
    // The eight lines, in the order they are looked at; X is tried before O on each.
    const std::size_t lines[8][3] = {
        // the rows, from the top
        {0, 1, 2},
        {3, 4, 5},
        {6, 7, 8},
        // the columns, from the left
        {0, 3, 6},
        {1, 4, 7},
        {2, 5, 8},
        // the diagonals, from the top left and from the top right
        {0, 4, 8},
        {2, 4, 6},
    };
    const char marks[] = {'X', 'O'};
    for (const auto& line : lines) {
        for (const char mark : marks) {
            if (cells_[line[0]] == mark && cells_[line[1]] == mark && cells_[line[2]] == mark) {
                return mark;
            }
        }
    }
    return ' ';
}

void Board::show() const
{
    std::cout << std::endl;
    for (int row = 0; row < rows_; ++row) {
        std::cout << cells_[cell_index(row, 0)];
        for (int column = 1; column < columns_; ++column) {
            std::cout << " | " << cells_[cell_index(row, column)];
        }
        std::cout << std::endl << "-----------" << std::endl;
    }
}

// Whether a mark can still be put anywhere.
bool has_free_cell(const Board& board)
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (!board.is_taken(row, column)) {
                return true;
            }
        }
    }
    return false;
}

class Game {
public:
    // One move of player "one" (X) or "two" (O).
    Board& take_turn(std::string player, Board& board);
    bool in_range(int n) const { return n > -1 && n < 3; }
};

Board& Game::take_turn(std::string player, Board& board)
{
    if (!has_free_cell(board)) {
        return board;  // nowhere left to play: the turn is skipped
    }
    board.show();
    const std::string mark = player == "one" ? "X" : "O";

    int row = 0;
    int column = 0;
    do {
        do {
            std::cout << "\nPlayer " << player << ", please enter a row number to put an " << mark
                      << ": ";
            row = read_int();
        } while (!in_range(row));
        do {
            std::cout << "\nPlease enter a column number to put an " << mark << ": ";
            column = read_int();
        } while (!in_range(column));
    } while (board.is_taken(row, column));

    if (player == "one") {
        board.place_x(row, column);
    } else {
        board.place_o(row, column);
    }
    return board;
}

int main()
{
    // Made once on the free store; it lives until the program ends.
    const auto board = std::make_unique<Board>();
    Game game;
    std::string name_one;
    std::string name_two;

    std::cout << "Welcome to Tic Tac Toe!"
              << "\nPlayer one, please enter your name: ";
    name_one = read_word();
    std::cout << "\nPlayer two, please enter your name: ";
    name_two = read_word();

    // A round is a move of each player; the board is only looked at between rounds.
    while (board->winner() == ' ' && has_free_cell(*board)) {
        game.take_turn("one", *board);
        game.take_turn("two", *board);
    }
    board->show();

    const char result = board->winner();
    if (result == 'X') {
        std::cout << "\nPlayer one, you win!";
    } else if (result == 'O') {
        std::cout << "\nPlayer two, you win!";
    } else {
        std::cout << "\nThe board is full: it's a draw!";
    }
    std::cout << "\nGame Over.";
    return 0;
}
