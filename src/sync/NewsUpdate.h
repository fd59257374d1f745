#pragma once
// The news step of the main window's Sync command and of the login dialog's Sync: the news file of
// the update server, its news, and the offer, download and start of a newer program version.

#include <QString>

#include <functional>

class MainServices;
class QWidget;

class NewsUpdate {
public:
    // owner shows the news windows and keeps the HTTP client whose credentials go from the news
    // fetch to the installer download.
    NewsUpdate(MainServices& mainForm, QWidget& owner);

    // Fetches the news file into the article file folder (FTP, else HTTP) and shows it; newsUpdated
    // runs when the file was fetched and its news shown without ending the program. -1 when the
    // installer runs and the program is ending, else 0.
    int updateArticleFile(const std::function<void()>& newsUpdated);
    // Shows the news of the fetched file and offers a newer version; -1 when its installer runs and
    // the program is ending, else 0.
    int showNewsUpdate();
    // Downloads the installer behind link into the article file folder; its path, empty on failure.
    QString DownloadSetup(const QString& link);

private:
    MainServices& mainForm;
    QWidget& owner;
};
