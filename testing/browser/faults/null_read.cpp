// null_read: follows a list of rooms to its end, one room too far: the last room's
// next is a null pointer, and the program reads through it.
#include <iostream>
#include <string>

struct Room {
    std::string name;
    Room* next;
};

int main()
{
    Room cellar{"the cellar", nullptr};
    Room hall{"the hall", &cellar};
    Room tower{"the tower", &hall};
    int steps = 0;
    std::cout << "How many rooms down? ";
    std::cin >> steps;
    Room* room = &tower;
    for (int step = 0; step < steps; ++step) {
        room = room->next;
    }
    std::cout << "You are in " << room->name << ".\n";
}
