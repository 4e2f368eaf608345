#pragma once

#include "core/editor/PromptEditorSave.h"
#include "core/settings/AppLanguage.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class LanguageRecognizer;
class LibraryRowsSource;
class Translator;
class UserDefaults;

// What the quick-look window and its editor sheet work with. The store,
// files and defaults are required; without a translator or recognizer the
// editor offers no translation and no template.
struct QuickLookServices {
    AppModelContainer* store = nullptr;
    FileStorageManager* files = nullptr;
    UserDefaults* defaults = nullptr;
    // The library's shared rows the category and source menus list; null:
    // the menus list only the manual entries and the prompt's own.
    LibraryRowsSource* libraryRows = nullptr;
    PromptEditorSave::Services save;
    const Translator* translator = nullptr;
    const LanguageRecognizer* recognizer = nullptr;
    // Folded text -> category key (keyword, else semantic), nothing for none.
    std::function<std::optional<QString>(const QString&)> categorize;
    // Asks before a delete; the default is a message box.
    std::function<bool(QWidget* parent, AppLanguage)> confirmDelete;
    // The file the photo goes to ("" when cancelled); the default is the file
    // dialog, which asks before replacing a file.
    std::function<QString(QWidget* parent, const QString& suggestedName, AppLanguage)> choosePhotoPath;
    // Tells of a failure; the default is a warning box.
    std::function<void(QWidget* parent, const QString& message)> warn;
};

} // namespace kestrum
