// The scanner's fixture: each function's expected length is in its name's suffix.
#include <string>
#define BLOCK(x) { x; }

namespace fixture {

struct Widget {
    Widget(int a, int b);
    int inlineBody3() const
    {
        return 1;
    }
};

Widget::Widget(int a, int b) : m_a(a), m_b{b}, m_c("{")
{
    const auto lambda = [this](int x) {
        return x + 1; // } not a brace
    };
    /* { */ m_d = lambda(a);
}

std::string strings6()
{
    const char* raw = R"x(}}} " { )x";
    const char c = '}';
    return std::string(raw) + c + "\"}";
}

auto trailing5(int x) -> std::pair<int, int>
{
    if (x) { return {x, x}; }
    return {0, 0};
}

template <typename T>
T Outer<T>::operatorCall4(T t) noexcept
{
    return t;
}

int digits3() { int n = 1'000;
    return n; }

} // namespace fixture
