// A fixture for tests/scripts/class_sizes_test.py: each class's name ends in its number of
// public functions.
#pragma once

// Mixes public functions with members that must not be counted: Counted5 reaches five with its
// constructor, destructor, level(), operator== and refresh(), while the signal, the protected
// override, the private helper and the friend add nothing.
class Counted5 : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level NOTIFY levelChanged)
public:
    explicit Counted5(QObject* parent = nullptr);
    ~Counted5() override;
    int level() const { return m_level; }
    bool operator==(const Counted5& other) const = default;
public slots:
    void refresh();
signals:
    void levelChanged(int level);

protected:
    void changeEvent(QEvent* event) override;

private:
    int helper(int x);
    int m_level = compute(1);
    std::function<void(int)> m_callback;
    friend class Other;
};

// The static make() counts like isEmpty(); the enum and alias do not.
struct Record2 {
    int width = 0;
    std::vector<int> values{1, 2, 3};
    bool isEmpty() const;
    static Record2 make(int width)
    {
        Record2 r;
        r.width = width;
        return r;
    }
    enum class Kind { A, B };
    using Alias = int;
};

struct Outer1::State {
    struct Inner0 {
        int x = 0;
    };
    void run();
};
