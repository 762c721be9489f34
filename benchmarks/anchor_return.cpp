// anchor_return: a program that only returns, the yardstick for start-up times.
int main() { return 0; }
