// base_derived: a derived class with its own version of its base's function.
// Shows inheritance and a non-virtual function: the declared type picks the version.
#include <iostream>

class Base {
public:
    void describe() const { std::cout << "Base Class\n"; }
};

class Derived : public Base {
public:
    // Hides Base::describe for Derived objects; it is not virtual.
    void describe() const { std::cout << "Derived Class\n"; }
};

int main()
{
    Derived derived;
    Base base;
    derived.describe();
    base.describe();
    return 0;
}
