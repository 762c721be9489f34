// endless_recursion: writes the words it reads in reverse order, one call a word,
// but forgets to stop when the words run out: it calls itself until the stack is gone.
#include <iostream>
#include <string>

void reverse_words()
{
    std::string word;
    std::cin >> word;
    reverse_words();
    std::cout << word << '\n';
}

int main()
{
    std::cout << "Type some words, then end the input:" << std::endl;
    reverse_words();
}
