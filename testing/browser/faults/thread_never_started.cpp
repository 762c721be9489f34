// thread_never_started: waits for a thread that was never given any work.
// join() on a thread that runs nothing throws std::system_error, which the
// program catches by its type and reads the reason from its error code.
#include <iostream>
#include <system_error>
#include <thread>

int main()
{
    std::thread helper;
    try {
        helper.join();
        std::cout << "The helper has finished.\n";
    } catch (const std::system_error& error) {
        std::cout << "No helper to wait for";
        if (error.code() == std::errc::invalid_argument) {
            std::cout << ": it was never started";
        }
        std::cout << ".\n";
    }
}
