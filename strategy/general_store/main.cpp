// general_store: spend 20 dollars on clowns, cracker jacks and camels.
// Shows a class that keeps growable sequences of records, and a menu
// rebuilt from the store's stock every time it is shown.
#include <iostream>
#include <string>
#include <vector>

#include "capped_sum.h"
#include "console.h"

struct Item {
    std::string name;
    int price;  // whole dollars, 0 to 9
};

class Store {
public:
    Store(const Item items[], int item_count);

    std::string buy(int number);
    std::string menu_text() const;
    std::string inventory_text() const;
    int shown_money() const;

private:
    std::vector<Item> inventory;  // what was bought, in the order of purchase
    std::vector<Item> stock;      // what is for sale; never changes
    int money;                    // may fall below zero, see buy
};

Store::Store(const Item items[], int item_count)
{
    for (int i = 0; i < item_count; ++i) {
        stock.push_back(items[i]);
    }
    money = 20;
}

// The price is taken even when the money does not cover it; the purchase is
// then refused, and so is every later one.
std::string Store::buy(int number)
{
    const Item& item = stock[static_cast<std::size_t>(number - 1)];
    // After hundreds of millions of refused purchases the balance stops at the
    // lowest int instead of wrapping around to a large positive one.
    money = capped_sum(money, -item.price);
    if (money < 0) {
        return "\nSorry, you don't have enough money.\n\n";
    }
    inventory.push_back(item);
    return "You bought a " + item.name + "\n";
}

// Numbers and prices are written as single digits, so the stock holds at most
// nine articles and every price is below 10.
std::string Store::menu_text() const
{
    std::string text;
    char number = '1';
    for (const Item& item : stock) {
        text += "[";
        text += number;
        text += "]Buy a " + item.name + " ($";
        text += static_cast<char>('0' + item.price);
        text += ")\n";
        ++number;
    }
    return text;
}

std::string Store::inventory_text() const
{
    std::string text;
    for (const Item& item : inventory) {
        text += item.name + "\n";
    }
    return text + "\n";
}

int Store::shown_money() const { return money < 0 ? 0 : money; }

int main()
{
    const Item stock[] = {{"Clown", 2}, {"Cracker Jack", 6}, {"Camel", 9}};
    Store store(stock, 3);

    for (;;) {
        int choice = 0;
        do {
            std::cout << "Welcome to the store.\n"
                      << "You have " << store.shown_money() << " dollars.\n"
                      << "\nWhat would you like to do?\n"
                      << store.menu_text() << "[4]View your inventory\n"
                      << "[5]Leave\n";
            choice = read_int();
        } while (choice < 1 || choice > 5);

        if (choice == 5) {
            break;
        }
        if (choice == 4) {
            std::cout << store.inventory_text();
        } else {
            std::cout << store.buy(choice);
        }
    }
    std::cout << "See ya!";
    return 0;
}
