#pragma once

#include <QTemporaryDir>

// A home of this process's own, in the user database and in HOME, for a run of the program's
// start-up inside a test: the single-instance lock lives in the home that the user database gives,
// and the program's runs beside this one (other build trees, the user's own) must not count as this
// one. The database is nss_wrapper's, which the test's command preloads; it reads its files on the
// first look-up, so make this first thing in main.
class PrivateHome
{
public:
    PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    // True when the user database gives this process's user the home.
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};
