#pragma once

class QClipboard;

namespace kestrum {

class FileStorageManager;
struct PromptItem;

// Actions on a stored prompt.
class PromptActionService {
public:
    // Replaces the clipboard's content with the prompt's text as plain text
    // (its title when the text file cannot be read) and adds 1 to clickCount.
    // Does not save: the caller saves the prompt afterwards.
    static void copyPrompt(PromptItem& prompt);
    // The same with a given file store and clipboard.
    static void copyPrompt(PromptItem& prompt, FileStorageManager& files, QClipboard& clipboard);
};

} // namespace kestrum
