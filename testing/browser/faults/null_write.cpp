// null_write: finds a dragon's age by its name and changes it, but a name that is
// not there gives a null pointer, which nobody checks.
#include <iostream>
#include <string>

struct Dragon {
    std::string name;
    int age;
};

Dragon dragons[] = {{"Copper", 120}, {"Ember", 45}};

int* age_of(const std::string& name)
{
    for (Dragon& dragon : dragons) {
        if (dragon.name == name) {
            return &dragon.age;
        }
    }
    return nullptr;
}

int main()
{
    std::string name;
    std::cout << "Whose birthday is it? ";
    std::cin >> name;
    int* age = age_of(name);
    *age = *age + 1;
    std::cout << name << " is now " << *age << ".\n";
}
