// Lint rules of the page: the recommended sets for JavaScript, TypeScript and Vue;
// layout is Prettier's job, so its conflicting rules are off.
import js from '@eslint/js'
import prettier from 'eslint-config-prettier'
import vue from 'eslint-plugin-vue'
import globals from 'globals'
import tseslint from 'typescript-eslint'

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'public/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...vue.configs['flat/essential'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // A leading underscore marks a parameter an interface requires but this body does not use.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // These forms edit the settings or order object they are handed, in place, by design;
    // replacing a prop outright is still an error.
    files: ['setup/**/*.vue', 'shipping/ExtraPrescriptions.vue', 'board/NewOrderEditor.vue'],
    rules: { 'vue/no-mutating-props': ['error', { shallowOnly: true }] },
  },
  {
    // The page reaches the native side only through the shell's typed modules
    // (commands, events, store, ...); the bridge itself stays inside ui/shell/.
    ignores: ['shell/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '(^|/)shell/bridge(\\.ts)?$',
              message: 'Reach the native side through a module of ui/shell/ (commands.ts, events.ts, ...).',
            },
          ],
        },
      ],
    },
  },
  {
    // The kit's components are the house's primitives and carry one-word names.
    files: ['components/**/*.vue'],
    rules: { 'vue/multi-word-component-names': 'off' },
  },
  prettier,
)
