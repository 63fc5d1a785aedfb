// The program's tree node: a text, a data object (a path kept as bytes)
// and child nodes. Directory nodes also keep the directory they stand for
// and whether their children have been read.
#pragma once

#include <QTreeWidgetItem>
#include <optional>
#include <string>

namespace tunesift {

class MY_TREE_NODE : public QTreeWidgetItem {
public:
    // A node that carries only a text.
    explicit MY_TREE_NODE(const std::string& text);
    // A directory node: text, node path (with its trailing "/") and the
    // directory its children are read from.
    MY_TREE_NODE(const std::string& text, const std::string& node_path, const std::string& directory);

    std::string text_bytes() const { return text_; }
    // The node path, or nothing for a node that carries only a text.
    const std::optional<std::string>& data() const { return data_; }
    const std::string& directory() const { return directory_; }
    bool is_populated() const { return populated_; }
    void set_populated() { populated_ = true; }

    MY_TREE_NODE* child_node(int i) const { return static_cast<MY_TREE_NODE*>(child(i)); }

private:
    std::string text_;
    std::optional<std::string> data_;
    std::string directory_;
    bool populated_ = true;
};

}  // namespace tunesift
