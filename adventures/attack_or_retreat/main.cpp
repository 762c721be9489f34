// attack_or_retreat: offer two options and wait until one of them is chosen.
// Shows the shared choice menu at its smallest: an array of options and its count.
#include <string>

#include "choice_menu.h"

int main()
{
    const std::string options[] = {"attack", "retreat"};
    choice_menu(options, 2);  // the choice is only asked for, not acted on
    return 0;
}
