// The pick sheet without reloading the page: each command goes to the server as the form would
// send it, and the main part of the answer replaces the page's. Without this script the forms
// work all the same.
'use strict';
(function () {
  function focusAfter(main, activeId) {
    const confirm = main.querySelector('[autofocus]');
    const target = confirm || (activeId && document.getElementById(activeId));
    if (target) target.focus();
  }

  function show(html, activeId) {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const fresh = doc.getElementById('main');
    const main = document.getElementById('main');
    if (!fresh || !main) return;
    const oldNotices = document.getElementById('notices');
    const newNotices = fresh.querySelector('#notices');
    let text = [];
    if (oldNotices && newNotices) {
      text = Array.from(newNotices.childNodes);
      oldNotices.replaceChildren();
      newNotices.replaceWith(oldNotices);
    }
    const nav = doc.querySelector('header nav');
    const header = document.querySelector('header nav');
    if (nav && header) header.replaceWith(document.adoptNode(nav));
    // Moved, not copied: the live region above must stay the very node the page had.
    main.replaceChildren(...Array.from(fresh.childNodes).map((n) => n === oldNotices ? n : document.adoptNode(n)));
    document.title = doc.title;
    wire();
    focusAfter(main, activeId);
    // Filled once it is in the page again, so that screen readers announce it.
    if (oldNotices) setTimeout(() => oldNotices.replaceChildren(...text.map((n) => document.adoptNode(n))), 50);
  }

  function send(form, name, value) {
    const data = new URLSearchParams();
    for (const [k, v] of new FormData(form)) data.append(k, v);
    if (name) data.append(name, value);
    const busy = form.querySelectorAll('button');
    busy.forEach((b) => b.setAttribute('aria-disabled', 'true'));
    form.setAttribute('aria-busy', 'true');
    // Not form.action: the buttons named "action" shadow it.
    return fetch(form.getAttribute('action'), {method: 'POST', body: data, credentials: 'same-origin'})
      .then((response) => {
        if (response.redirected) {
          window.location.href = response.url;
          return null;
        }
        return response.text();
      })
      .then((html) => {
        if (html !== null) show(html, document.activeElement && document.activeElement.id);
      })
      .catch(() => {
        const n = document.getElementById('notices');
        if (n) n.textContent = 'The server cannot be reached. Nothing was changed; please try again.';
        form.removeAttribute('aria-busy');
        busy.forEach((b) => b.removeAttribute('aria-disabled'));
      });
  }

  function wire() {
    const form = document.getElementById('sheet');
    if (form && !form.dataset.wired) {
      form.dataset.wired = '1';
      form.addEventListener('submit', (e) => {
        e.preventDefault();
        const b = e.submitter;
        if (form.getAttribute('aria-busy') === 'true') return;
        send(form, b && b.name ? b.name : null, b ? b.value : null);
      });
      form.querySelectorAll('input[name^="rate"]').forEach((box) => {
        box.addEventListener('change', () => send(form, 'action', 'rate'));
      });
    }
    const week = document.getElementById('week');
    if (week && !week.dataset.wired) {
      week.dataset.wired = '1';
      week.addEventListener('change', () => week.form.submit());
    }
  }

  document.addEventListener('DOMContentLoaded', wire);
})();
