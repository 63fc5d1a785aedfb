// The modal dialog in which the user chooses the input directories of a
// job and, for sorting, the output directory; the directory tree beside
// the list of chosen directories. The tree is read lazily: a directory's
// sub-directories when it is opened or added.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace tunesift {

class MY_TREE_NODE;

// Builds directory trees from the file system.
class FILE_SYSTEM_STRUCTURE_CONVERTER {
public:
    virtual ~FILE_SYSTEM_STRUCTURE_CONVERTER() = default;

    // Top nodes for the root: "ALL" gives the node "/", an existing
    // directory its own node, anything else nothing.
    void fill_tree(QTreeWidget& tree, const std::string& root);
    // A node for a directory; its children are read by populate.
    MY_TREE_NODE* directory_node(const std::string& text, const std::string& node_path, const std::string& directory);
    // Reads the sub-directories of a node once.
    void populate(MY_TREE_NODE& node);
    void add_files_of_directory(std::vector<std::string>& list, std::string& path);
    static std::optional<std::string> node_path(const MY_TREE_NODE& node);
};

class DIRECTORY_DIALOG : public QDialog, public FILE_SYSTEM_STRUCTURE_CONVERTER {
public:
    static inline const QString dialog_title = QStringLiteral("Directories auswählen");
    static inline const QString output_label_text = QStringLiteral("Ausgabepfad : ");

    explicit DIRECTORY_DIALOG(QWidget* parent = nullptr);

    void set_only_leaf_directories(bool value) { only_leaf_directories_ = value; }
    void set_root_directory(const std::string& root);
    std::vector<std::string> selected_files();

    const std::string& root_directory() const { return root_directory_; }
    const std::optional<std::string>& output() const { return output_; }
    const std::optional<std::vector<std::string>>& input() const { return input_; }
    std::optional<std::vector<std::string>>& input() { return input_; }
    bool only_leaf_directories() const { return only_leaf_directories_; }

    void on_show();
    void on_add();
    void add_node(MY_TREE_NODE& node);
    void on_delete_selected();
    void on_set_output();
    void on_close(bool ok);

    QTreeWidget* tree() const { return tree_; }
    QListWidget* list() const { return list_; }
    QLineEdit* output_path() const { return output_path_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* set_output_button() const { return set_output_button_; }
    QPushButton* delete_all_button() const { return delete_all_button_; }
    QPushButton* delete_selected_button() const { return delete_selected_button_; }
    QPushButton* ok_button() const { return ok_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QWidget* medium_box() const { return medium_box_; }
    QWidget* bottom_button_box() const { return bottom_button_box_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialize();
    void add_input_path(const QListWidgetItem& row);
    MY_TREE_NODE* selected_node() const;

    std::string root_directory_ = "ALL";
    std::optional<std::string> output_;
    std::optional<std::vector<std::string>> input_;
    QVBoxLayout* big_box_ = nullptr;
    QHBoxLayout* box_ = nullptr;
    QWidget* bottom_button_box_ = nullptr;
    QVBoxLayout* right_box_ = nullptr;
    QWidget* medium_box_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* set_output_button_ = nullptr;
    QPushButton* delete_all_button_ = nullptr;
    QPushButton* delete_selected_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* output_path_ = nullptr;
    bool only_leaf_directories_ = false;
    bool filled_ = false;
};

}  // namespace tunesift
