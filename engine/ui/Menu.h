#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace ck {

/// A button made of a normal and a selected image; the callback runs when a touch that began
/// on it ends on it. Anchored at its centre; its content size is the normal image's.
class MenuItemImage : public Node {
public:
    using Callback = std::function<void(MenuItemImage* sender)>;
    static std::unique_ptr<MenuItemImage> create(const std::string& normalImage,
                                                 const std::string& selectedImage, Callback cb);

    void setNormalImage(std::unique_ptr<Sprite> sprite);
    void setSelectedImage(std::unique_ptr<Sprite> sprite);
    Sprite* getNormalImage() const { return m_normal; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setCallback(Callback cb) { m_callback = std::move(cb); }

    void selected();
    void unselected();
    void activate();
    const std::string* imageName() const override;

private:
    Sprite* m_normal = nullptr;
    Sprite* m_selected = nullptr;
    bool m_enabled = true;
    Callback m_callback;
};

/// Holds menu items and takes touches for them, one by one, swallowing the ones it takes. It
/// takes a touch only when itself, its ancestors and the item are visible and the item enabled.
class Menu : public Layer {
public:
    Menu();
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }
    MenuItemImage* addItem(std::unique_ptr<MenuItemImage> item, int z = 0) {
        return addChild(std::move(item), z);
    }

private:
    MenuItemImage* itemAt(Touch* touch);
    MenuItemImage* selectedItem() const;
    bool visibleChain() const;
    MenuItemImage* m_selected = nullptr;
};

} // namespace ck
