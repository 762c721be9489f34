// greet_name: ask for a name and greet the one who typed it.
// Shows reading a word into a text string and writing it back out.
#include <iostream>
#include <string>

#include "console.h"

std::string user_name;

int main()
{
    std::cout << "What is your name?";
    user_name = read_word();
    std::cout << std::endl;
    std::cout << "Hello " << user_name;
    return 0;
}
