// harbor_town: walk between the wharf, the street, the tavern and the weapons shop
// of a harbour town, choosing each move from a numbered menu.
// Shows a story played as a loop over the current scene: each scene says which comes next.
#include <iostream>
#include <string>

#include "choice_menu.h"

// Where the story stands: one of the four scenes, or over.
enum class Scene { wharf, town, tavern, weapons_shop, story_over };

Scene wharf_scene()
{
    const std::string options[] = {"Jump In the Water",
                                   "Grab a rowboat and row into the sunset.",
                                   "Board the BloodWind.",
                                   "Head into town"};
    // choice_menu gives only a number of an option, so each default is the last option.
    switch (choice_menu(options, 4)) {
    case 1:
        std::cout << "You jump in to the water. Suddenly you \n"
                  << "hear laughing and realize that you forgot \n"
                  << "to take off your clothes. You emerge \n"
                  << "from the water sopping wet. \n";
        return Scene::wharf;
    case 2:
        std::cout << "You grab a little red dingy and row off \n"
                  << "into the sunset. Oh the glory." << std::endl;
        return Scene::story_over;
    case 3:
        std::cout << "You re-board the BloodWind and wait for \n"
                  << "your mates to return after having fun. \n";
        return Scene::story_over;
    default:
        return Scene::town;
    }
}

Scene town_scene()
{
    const std::string options[] = {
        "Head to the wharf", "Enter the tavern.", "Enter the weapons shop.", "Start a fight."};
    switch (choice_menu(options, 4)) {
    case 1:
        return Scene::wharf;
    case 2:
        return Scene::tavern;
    case 3:
        return Scene::weapons_shop;
    default:
        std::cout << "You start a nice healthy brawl in \n"
                  << "the street.\n";
        return Scene::town;
    }
}

Scene tavern_scene()
{
    const std::string options[] = {
        "Order a Drink", "Start a rowdy brawl.", "Walk back into the street."};
    switch (choice_menu(options, 3)) {
    case 1:
        std::cout << "You order a drink call \"Mikes\"\n";
        return Scene::tavern;
    case 2:
        std::cout << "You start a nice rowdy fight.\n";
        return Scene::tavern;
    default:
        return Scene::town;
    }
}

// The prices are only words: the shop takes no money and the player keeps nothing.
Scene weapons_shop_scene()
{
    const std::string options[] = {"Buy a jewel encrusted dagger for 300.",
                                   "Buy the beautiful flint-lock musket for 300",
                                   "Buy a standard English fighting saber for 100",
                                   "Leave the shop."};
    switch (choice_menu(options, 4)) {
    case 1:
        std::cout << "You purchase a dagger and slip it into\n"
                  << "you pocket after paying the scrawny man \n"
                  << "across the counter \n";
        return Scene::weapons_shop;
    case 2:
        std::cout << "After paying for the musket you try it\n"
                  << "out and it works perfectly!!! \n";
        return Scene::weapons_shop;
    case 3:
        std::cout << "After taking it for a couple test swings \n"
                  << "you realize that it wasn't even worth the \n"
                  << "gold you paid for it \n";
        return Scene::weapons_shop;
    default:
        return Scene::town;
    }
}

// Plays one visit of a scene and gives the scene that follows it.
Scene play_scene(Scene scene)
{
    switch (scene) {
    case Scene::wharf:
        return wharf_scene();
    case Scene::town:
        return town_scene();
    case Scene::tavern:
        return tavern_scene();
    case Scene::weapons_shop:
        return weapons_shop_scene();
    case Scene::story_over:
        break;
    }
    return Scene::story_over;
}

int main()
{
    std::cout << "Your ship, the BloodWind docks in St. Marie. \n"
              << "You get off the ship and are standing on the \n"
              << "wharf. \n \n";

    // One scene after another: each scene plays and says which one comes next.
    Scene current = Scene::wharf;
    while (current != Scene::story_over) {
        current = play_scene(current);
    }
    return 0;
}
