#pragma once

#include <QtCore/QLocale>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

// Puts the process under a locale for the life of the object: the C
// library's, C++'s global one and Qt's default. Ok is false (and nothing
// changes) when the locale is not installed.
class TLocaleScope {
public:
    explicit TLocaleScope(const char* name)
        : savedC_(std::setlocale(LC_ALL, nullptr))
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return;
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            std::setlocale(LC_ALL, savedC_.c_str());
            return;
        }
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
        Ok = true;
    }
    ~TLocaleScope()
    {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
        QLocale::setDefault(savedQt_);
    }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

    bool Ok = false;

private:
    std::string savedC_;
    std::locale savedCpp_;
    QLocale savedQt_;
};
