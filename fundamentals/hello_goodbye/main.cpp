// hello_goodbye: a greeter that says hello before it says goodbye.
// Shows a class with member functions, one of which calls the other on the same object.
#include <iostream>

class Greeter {
public:
    void say_hello();
    void say_goodbye();
};

void Greeter::say_hello() { std::cout << "Hello World.\n"; }

void Greeter::say_goodbye()
{
    say_hello();
    std::cout << "Goodbye World.";
}

int main()
{
    Greeter greeter;
    greeter.say_goodbye();
    return 0;
}
