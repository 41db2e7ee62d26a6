#pragma once
// A plain class-wide instance, created with T's parameterless constructor on
// first use and kept for the run.
//   ABManager::I().LoadAB("ui");
template <class T> class Singleton {
public:
    static T& I()
    {
        if (!i)
            i = new T(); // never released: lives for the whole run
        return *i;
    }
    // Drops the instance so the next use creates a fresh one (tests only).
    static void ResetForTests()
    {
        delete i;
        i = nullptr;
    }

protected:
    Singleton() = default;
    static inline T* i = nullptr;
};
