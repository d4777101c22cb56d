// Undefined behaviour on purpose: in the sanitize build the report must end the program with a
// failure, or undefined behaviour elsewhere would let its test pass.
#include <climits>
#include <cstdio>

int main(int argc, char**) {
    volatile int big = INT_MAX - 1 + argc;  // INT_MAX
    int sum = big + argc;                   // overflows
    std::printf("still running after the overflow: %d\n", sum);
    return 0;
}
