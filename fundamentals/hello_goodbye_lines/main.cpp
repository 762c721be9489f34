// hello_goodbye_lines: a conversation whose two parts speak one line each.
// Shows an object made of smaller objects, each with its own member function.
#include <iostream>

class HelloPart {
public:
    void speak() { std::cout << "Hello World\n"; }
};

class GoodbyePart {
public:
    void speak() { std::cout << "Goodbye World\n"; }
};

class Conversation {
public:
    void talk();

private:
    HelloPart hello_;
    GoodbyePart goodbye_;
};

void Conversation::talk()
{
    hello_.speak();
    goodbye_.speak();
}

int main()
{
    Conversation conversation;
    conversation.talk();
    return 0;
}
