// The three result dialogs: the files found, the planned sorted output
// (written only after "Speichern") and the CD plan.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Forward declarations are enough because the classes hold these Qt widgets only by pointer.
class QListWidget;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace tunesift {

// Project types are only named here. The .cpp needs complete definitions where members are called
// or vectors of these structs are built.
class CD_CLASS;
class CD_COLLECTION;
class DIRECTORY_CLASS;
class MP3_DIRECTORY;
class MP3_FILE;
class MY_TREE_NODE;
struct unwritten_file;
struct set_aside_directory;

// Lists the found file names, one row each. set_names can come before any show, since the list is
// rebuilt on every show.
class DISPLAY_FILES_DIALOG : public QDialog {
public:
    static inline const QString dialog_title = QStringLiteral("Ausgewählte Files (TEST)");

    explicit DISPLAY_FILES_DIALOG(QWidget* parent = nullptr);
    // Takes the optional by value and moves it in; nullopt leaves the list empty.
    void set_names(std::optional<std::vector<std::string>> names) { names_ = std::move(names); }
    void fill_list();
    QListWidget* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<std::vector<std::string>> names_;
    QListWidget* list_ = nullptr;
};

// Shows the planned sorted output as a tree: the output name on top, then one node per group and
// its files. Speichern accepts, while Abbrechen, Escape or closing rejects.
class DISPLAY_SORTED_DIALOG : public QDialog {
public:
    static inline const QString dialog_title = QStringLiteral("Sortierte Files");

    explicit DISPLAY_SORTED_DIALOG(QWidget* parent = nullptr);
    // The dialog does not own the vector; it must stay alive until the tree has been filled.
    void set_result(const std::vector<std::unique_ptr<MP3_DIRECTORY>>* directories, std::optional<std::string> output);
    void fill_tree();
    void add_group_node(const MP3_DIRECTORY& group, MY_TREE_NODE& parent);
    void add_file_node(const MP3_FILE& file, MY_TREE_NODE& parent);
    void on_close(bool save);
    // Stays false unless Speichern was clicked.
    bool is_save() const { return is_save_; }

    QTreeWidget* tree() const { return tree_; }
    QPushButton* ok_button() const { return ok_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Not owned. A null pointer yields a tree with only the top node.
    const std::vector<std::unique_ptr<MP3_DIRECTORY>>* directories_ = nullptr;
    std::optional<std::string> output_;
    QVBoxLayout* box_ = nullptr;
    QHBoxLayout* button_box_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    bool is_save_ = false;
};

// Shows the CD plan: a "CDs:" node holding numbered CD nodes with their directories, then the
// set-aside directories if there are any.
class DISPLAY_DISTRIBUTED_DIALOG : public QDialog {
public:
    static inline const QString dialog_title = QStringLiteral("CD-Übersicht");

    explicit DISPLAY_DISTRIBUTED_DIALOG(QWidget* parent = nullptr);
    ~DISPLAY_DISTRIBUTED_DIALOG() override;
    // Not owned. A null collection leaves "CDs:" without children.
    void set_collection(const CD_COLLECTION* collection) { collection_ = collection; }
    // The chosen directories that no CD holds, listed after the CDs.
    void set_set_aside(std::vector<set_aside_directory> directories);
    void fill_tree();
    void add_cd_node(const CD_CLASS& cd, MY_TREE_NODE& parent);
    void add_directory_node(const DIRECTORY_CLASS& directory, MY_TREE_NODE& parent);
    // Reports how many CD nodes fill_tree has added.
    int cd_number() const { return cd_number_; }
    QTreeWidget* tree() const { return tree_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const CD_COLLECTION* collection_ = nullptr;
    std::vector<set_aside_directory> set_aside_;
    QTreeWidget* tree_ = nullptr;
    // Starts at 0 and is incremented before use, so the first CD is numbered 1.
    int cd_number_ = 0;
};

// After "Speichern": the files that could not be written, each with where
// it was meant to go and why, in one list.
class DISPLAY_UNWRITTEN_DIALOG : public QDialog {
public:
    static inline const QString dialog_title = QStringLiteral("Nicht gespeichert");
    static inline const QString heading = QStringLiteral("Diese Dateien konnten nicht gespeichert werden:");

    explicit DISPLAY_UNWRITTEN_DIALOG(QWidget* parent = nullptr);
    void set_files(const std::vector<unwritten_file>& files);
    QListWidget* list() const { return list_; }
    QPushButton* ok_button() const { return ok_button_; }

    // One row: source, target and the reason in words.
    static QString row_text(const unwritten_file& file);
    // Turns an errno value into a German reason; unknown codes fall back to the system message.
    static QString reason_text(int error);

private:
    QListWidget* list_ = nullptr;
    QPushButton* ok_button_ = nullptr;
};

}  // namespace tunesift
