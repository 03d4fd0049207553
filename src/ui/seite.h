#pragma once

namespace zelvo {

// What the main window asks of a page each time it shows it: re-read what it shows from
// the store, or keep its state where that is the page's way.
class Seite {
public:
    virtual ~Seite() = default;
    virtual void auffrischen() = 0;
    // Ctrl+N: adds what the page lists (a dish, an ingredient); nothing where it lists none.
    virtual void neu() {}
};

} // namespace zelvo
