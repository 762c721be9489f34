// goblin_caves: a knight clears three rooms of the goblin caves, one monster at a time.
// Shows functions with parameters passed by value: each room changes only its own
// copies of what it was given.
#include <iostream>
#include <string>

#include "console.h"

std::string knight_name;
std::string monster_name;  // the monster of the room the knight is in
std::string item_name;     // the item of the last room that held one
std::string first_room_text = "You enter the mouth of the caves.";
std::string second_room_text = "You adventure deeper into the caves.";
std::string third_room_text = "You have reached the depths of the caves.";

// Asks the knight's name and whether he takes up the quest; true when he does not.
bool refuses_quest()
{
    std::cout << "Brave knight!!! What is your name? \n";
    knight_name = read_word();
    std::cout << "We are in need of your help " << knight_name
              << ", our village is being over run \nby "
              << "the goblins of the northern caves.  Will "
              << " you accept the challenge? \n \n";
    std::cout << "1) yes \n"
              << "2) no \n \n";
    const int answer = read_int();
    return answer != 1;  // every number but 1 refuses
}

// One room: slay its monster and, if he likes, pick up its item, then move on.
// Every parameter is a copy of its own, the room's text too: clearing the room here
// changes only these copies, never what the caller passed.
void explore_room(bool monster_here, bool item_here, std::string room_text)
{
    for (;;) {
        std::cout << room_text << std::endl << std::endl;

        int choice = 0;
        while (choice != 1 && choice != 2) {
            std::cout << "What would you like to do? \n" << std::endl;
            if (monster_here) {
                std::cout << "1)Attack the evil " << monster_name << std::endl;
            } else {
                std::cout << "1)Move to the next room. \n";
            }
            if (item_here) {
                std::cout << "2)Pick up the " << item_name << std::endl;
            }
            choice = read_int();
        }

        if (choice == 1) {
            if (!monster_here) {
                return;  // the way on is free
            }
            monster_here = false;
            std::cout << "You slay the deadly " << monster_name << std::endl;
        } else if (item_here) {
            item_here = false;
            std::cout << "You pick up the " << item_name << std::endl;
        }
        // A 2 with no item in the room does nothing: the room is shown again.
    }
}

int main()
{
    if (refuses_quest()) {
        return 0;
    }

    item_name = "gold sword";
    monster_name = "goblin";
    explore_room(true, true, first_room_text);

    monster_name = "wombat";
    explore_room(true, false, second_room_text);

    monster_name = "hobgoblin lord.";
    item_name = "treasure horde.";
    explore_room(true, true, third_room_text);
    return 0;
}
