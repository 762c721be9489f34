// crossbow_torch: fire a crossbow, then light a torch.
// Shows functions without arguments or result, each called by its name.
#include <iostream>

void fire_crossbow() { std::cout << "Whoosh, you unleash a bolt from your crossbow." << std::endl; }

void light_torch() { std::cout << "You set your torch ablaze." << std::endl; }

int main()
{
    fire_crossbow();
    light_torch();
    return 0;
}
